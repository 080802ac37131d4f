// The update check over lists a fake transfer serves: which versions are offered, the newest,
// the skipped version at start-up and on the explicit check, the offer's text and answers, and
// the messages of the explicit check, including a real refused connection.
#include "platform/SettingsStore.h"
#include "shell/dialogs/UpdateChecker.h"
#include "tests/platform/support/ClosedLoopbackPort.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Stands in for the network: it serves one fixed list or one fixed failure to each request. A
// failed fetch leaves the body empty, and the last parameter is not written.
class ServedList : public HttpFetchIf {
public:
    explicit ServedList(std::string list, HttpFetchResult result = HttpFetchResult::Ok)
        : list_(std::move(list)), result_(result) {}
    HttpFetchResult Get(const std::string& url, std::string& body, std::string&) override {
        urls.push_back(url);
        body = result_ == HttpFetchResult::Ok ? list_ : std::string();
        return result_;
    }
    // Recorded for failures as well, so an empty list proves that no request was tried at all.
    std::vector<std::string> urls;

private:
    std::string list_;
    HttpFetchResult result_;
};

// One entry of the list, ending in CR LF. The "|x" after the address is there to show what becomes
// of text behind a fourth bar.
std::string Line(const std::string& version, const std::string& product = "QorlanInstaller") {
    return "VERSION|" + product + "|" + version + "|https://dl.example.com/q-" + version + ".run|x\r\n";
}

// A checker set up for one product. By default nothing is installed and nothing skipped; the
// server is a bare host name, without a scheme.
UpdateChecker Checker(const std::string& installed = "", const std::string& skipped = "") {
    UpdateChecker c;
    c.server = "updates.example.com";
    c.path = "/KelvoVersionInfo.txt";
    c.productId = "QorlanInstaller";
    c.displayPrefix = "Qorlan Installer V";
    c.installedVersion = installed;
    c.skippedVersion = skipped;
    return c;
}

TEST(UpdateCheck, VersionsCompareAsDottedNumbers) {
    // Parts compare as numbers, so 10 is above 9 and "02" equals "2". When one version runs out
    // first it is the smaller, which puts "1.1" below "1.1.0" and "" below "0". Text after the
    // digits still decides between "2.0a" and "2.0b".
    EXPECT_LT(CompareVersions("1.9", "1.10"), 0);
    EXPECT_GT(CompareVersions("1.10", "1.9"), 0);
    EXPECT_EQ(CompareVersions("1.02", "1.2"), 0);
    EXPECT_LT(CompareVersions("1.1", "1.1.0"), 0);
    EXPECT_LT(CompareVersions("", "0"), 0);
    EXPECT_LT(CompareVersions("2.0a", "2.0b"), 0);
    // Twenty-three digits do not fit a 64-bit integer, so a part must not be compared by plain
    // conversion to one.
    EXPECT_LT(CompareVersions("9", "12345678901234567890123"), 0);
}

TEST(UpdateCheck, NewerVersionsAreOfferedAndTheNewestIsTheGreatestNumber) {
    UpdateChecker c = Checker("1.1");
    // With 1.1 installed, 1.2, 1.10 and 1.9 are newer. 1.0 and the other product's 3.0 are left
    // out together with the notes that follow them.
    ServedList list(Line("1.2") + "fixes the link\r\n" + Line("1.10") + Line("1.0") + "old note\r\n" + Line("1.9") +
                    Line("3.0", "OtherProduct") + "other note\r\n");
    EXPECT_EQ(c.FetchVersionList(false, list), UpdateOffer);
    // A server given without a scheme is asked over https.
    EXPECT_EQ(list.urls, std::vector<std::string>{"https://updates.example.com/KelvoVersionInfo.txt"});
    EXPECT_EQ(c.newestVersion, "1.10");
    // The location is everything after the third bar, so a further bar stays in it.
    EXPECT_EQ(c.newestLocation, "https://dl.example.com/q-1.10.run|x");
    // The lines keep the order of the list and are not sorted; the newest is found apart from
    // them. A note follows its own version, here "fixes the link" under 1.2.
    EXPECT_EQ(c.offerLines, (std::vector<std::string>{"Qorlan Installer V1.2", "fixes the link",
                                                      "Qorlan Installer V1.10", "Qorlan Installer V1.9"}));
}

TEST(UpdateCheck, ResultsOfTheDecision) {
    // A skipped version is held back just in the silent check and just when it is the newest: a
    // skip of 1.2 does not hide 1.3. Lines that do not form a full entry count as notes, so a list
    // made of them has no product.
    const struct {
        const char* what;
        std::string list;
        std::string installed, skipped;
        bool interactive;
        int result;
    } cases[] = {
        {"no installed version: everything is newer", Line("0.1"), "", "", false, UpdateOffer},
        {"nothing newer", Line("1.1") + Line("1.0"), "1.1", "", false, UpdateNotNewer},
        {"skipped at start-up", Line("1.2"), "1.1", "1.2", false, UpdateSkipped},
        {"skipped but asked for", Line("1.2"), "1.1", "1.2", true, UpdateOffer},
        {"an older skip does not hide a newer one", Line("1.3"), "1.1", "1.2", false, UpdateOffer},
        {"no line of the product", Line("2.0", "Other") + "text\r\n", "1.1", "", true, UpdateNoProduct},
        {"VERSIONS is a note", "VERSIONS|QorlanInstaller|2.0|https://x/y\r\n", "1.1", "", true, UpdateNoProduct},
        {"three fields are a note", "VERSION|QorlanInstaller|2.0\r\n", "1.1", "", true, UpdateNoProduct},
        {"a location that is not https is not offered",
         "VERSION|QorlanInstaller|2.0|http://dl.example.com/q.run\r\nVERSION|QorlanInstaller|2.1|open /tmp/x\r\n",
         "1.1", "", true, UpdateNoProduct},
    };
    for (const auto& c : cases) {
        // A new checker per case, because reading a list leaves its newest version and offer lines
        // behind in the object.
        UpdateChecker checker = Checker(c.installed, c.skipped);
        EXPECT_EQ(checker.ReadVersionList(c.list, c.interactive), c.result) << c.what;
    }
    UpdateChecker unconfigured = Checker();
    // Without a server the check stops before the transfer is used, as the empty list of addresses
    // shows.
    unconfigured.server.clear();
    ServedList list(Line("9"));
    EXPECT_EQ(unconfigured.FetchVersionList(true, list), UpdateNotConfigured);
    EXPECT_TRUE(list.urls.empty());
    // Each transfer failure has its own result, except that a failed request and a successful but
    // empty answer both count as no data.
    for (const auto& [fetch, result] :
         {std::pair{HttpFetchResult::NotOpened, UpdateNotOpened},
          std::pair{HttpFetchResult::NoConnection, UpdateNoConnection},
          std::pair{HttpFetchResult::RequestFailed, UpdateNoData}, std::pair{HttpFetchResult::Ok, UpdateNoData}}) {
        ServedList failing("", fetch);
        UpdateChecker checker = Checker("1.0");
        EXPECT_EQ(checker.FetchVersionList(true, failing), result);
    }
}

TEST(UpdateCheck, LineEnds) {
    // An empty line between two ends is kept, but a final line end opens no further line. CR LF
    // counts as one end and a lone CR as one too.
    EXPECT_EQ(SplitVersionListLines("a\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(SplitVersionListLines("a\r\nb\rc\r\n"), (std::vector<std::string>{"a", "b", "c"}));
    // Once a CR is seen ahead, lines end at CRs only: the LF-only stretch before it is one line.
    EXPECT_EQ(SplitVersionListLines("a\nb\rc"), (std::vector<std::string>{"a\nb", "c"}));
    // A list with bare LF ends, its last line unfinished, has to work as well. The three offer
    // lines are the two versions and the note between them.
    UpdateChecker c = Checker("1.0");
    EXPECT_EQ(c.ReadVersionList(
                  "VERSION|QorlanInstaller|1.1|https://x/1\nnote\nVERSION|QorlanInstaller|1.2|https://x/2", true),
              UpdateOffer);
    EXPECT_EQ(c.newestVersion, "1.2");
    EXPECT_EQ(c.offerLines.size(), 3u);
}

TEST(UpdateCheck, OfferShowsTwentyOneLinesAndAnswers) {
    UpdateChecker c = Checker("1.0");
    std::string list = Line("2.0");
    // One version line and twenty-four notes make twenty-five lines.
    for (int i = 1; i <= 24; ++i)
        list += "note " + std::to_string(i) + "\r\n";
    ASSERT_EQ(c.ReadVersionList(list, true), UpdateOffer);
    ASSERT_EQ(c.offerLines.size(), 25u);
    std::string expected = "An update for QorlanInstaller is available : \r\n\r\nQorlan Installer V2.0\r\n";
    // The version and twenty notes fill the twenty-one lines shown. Notes 21 to 24 are replaced by
    // the "some more" line, but they stay in offerLines.
    for (int i = 1; i <= 20; ++i)
        expected += "note " + std::to_string(i) + "\r\n";
    expected += "...and some more\r\n\r\nOpen Download Window now?\r\nPress NO to skip this version.";
    EXPECT_EQ(c.OfferText(), expected);

    std::vector<std::vector<std::string>> launched;
    // Records the command in place of starting it, and returns true as for a start that worked.
    const LaunchFunction record = [&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    };
    ScriptedPrompt prompt;
    prompt.Answer(PromptYes);
    prompt.Answer(PromptNo);
    prompt.Answer(PromptCancel);
    // The answers are used in order: Yes, No, Cancel. True comes back for No alone, so it means
    // that the version is to be skipped; Yes starts the download and returns false, as Cancel
    // does.
    EXPECT_FALSE(c.PromptUpdate(prompt, record));
    EXPECT_TRUE(c.PromptUpdate(prompt, record));
    EXPECT_FALSE(c.PromptUpdate(prompt, record));
    ASSERT_EQ(launched.size(), 1u);
    // The address is an argument of its own, bar included, so no shell splits it.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://dl.example.com/q-2.0.run|x"}));
    EXPECT_EQ(prompt.Messages().at(0).caption, "Update Available");
    EXPECT_EQ(prompt.Messages().at(0).buttons, PromptButtons::YesNoCancel);
}

// Used for several checks in a row, it keeps the profile between them as a real one is kept
// between program starts.
struct CheckRun {
    ScriptedPrompt prompt;
    SettingsStore profile;
    std::vector<std::vector<std::string>> launched;
};

// Runs the whole check with 1.1 as the installed version. The launch function records into the run
// and reports success.
bool RunCheck(CheckRun& run, HttpFetchIf& http, bool interactive, const std::string& server = "updates.example.com") {
    UpdateCheckParts parts{run.prompt,
                           run.profile,
                           http,
                           [&run](const std::vector<std::string>& argv) {
                               run.launched.push_back(argv);
                               return true;
                           },
                           "1.1",
                           server};
    return CheckForUpdate(interactive, parts);
}

TEST(UpdateCheck, SkipIsStoredOnNoAndHonouredAtStartUp) {
    ServedList list(Line("1.2"));
    CheckRun run;
    // Cancel postpones and stores nothing, so the same version is offered again on the next check.
    // The result is true because an offer was shown, whatever the answer.
    run.prompt.Answer(PromptCancel);
    EXPECT_TRUE(RunCheck(run, list, false));
    EXPECT_FALSE(run.profile.HasValue("Settings", "InstallerSkip"));
    run.prompt.Answer(PromptNo);
    EXPECT_TRUE(RunCheck(run, list, false));
    EXPECT_EQ(run.profile.GetString("Settings", "InstallerSkip", ""), "1.2");
    // Silent at start-up now; the explicit check offers it again.
    EXPECT_FALSE(RunCheck(run, list, false));
    EXPECT_EQ(run.prompt.Messages().size(), 2u);
    run.prompt.Answer(PromptCancel);
    EXPECT_TRUE(RunCheck(run, list, true));
    EXPECT_EQ(run.prompt.Messages().size(), 3u);
    EXPECT_EQ(run.prompt.Messages().back().caption, "Update Available");
}

TEST(UpdateCheck, MessagesOfTheExplicitCheck) {
    // The installed version is 1.1, so a list with 1.0 is answered and holds the product, but has
    // nothing newer. The other cases are a list without the product and a failed request.
    const struct {
        std::string list;
        HttpFetchResult fetch;
        std::string message;
    } cases[] = {
        {Line("1.0"), HttpFetchResult::Ok,
         "There is currently no newer version for Qorlan Installer available\r\nBest version on server is: V1.0\r\n"},
        {"nothing\r\n", HttpFetchResult::Ok, "No Updates for Qorlan Installer found on update server\r\n"},
        {"", HttpFetchResult::RequestFailed, "Unable to connect to update server updates.example.com\r\n"},
    };
    for (const auto& c : cases) {
        ServedList list(c.list, c.fetch);
        CheckRun run;
        EXPECT_FALSE(RunCheck(run, list, true));
        ASSERT_EQ(run.prompt.Messages().size(), 1u);
        EXPECT_EQ(run.prompt.Messages()[0].text, c.message);
        EXPECT_EQ(run.prompt.Messages()[0].caption, "Qorlan Updater");
        EXPECT_EQ(run.prompt.Messages()[0].buttons, PromptButtons::Ok);
        // The same list in a silent check has to end without a message, as a start-up check must
        // not disturb the user with failures.
        CheckRun silent;
        EXPECT_FALSE(RunCheck(silent, list, false));
        EXPECT_TRUE(silent.prompt.Messages().empty());
    }
    // No server configured: nothing is tried, the explicit check says so.
    ServedList list(Line("9.9"));
    CheckRun run;
    EXPECT_FALSE(RunCheck(run, list, true, ""));
    EXPECT_TRUE(list.urls.empty());
    // With an empty server name the message keeps the space where the name would stand.
    EXPECT_EQ(run.prompt.Messages().at(0).text, "Unable to connect to update server \r\n");
}

TEST(UpdateCheck, RefusedConnectionThroughTheRealClient) {
    int port = 0;
    // The helper fills in the port, and a fatal failure inside it returns from the helper alone.
    // The macro ends this test too, so it does not go on with port 0.
    ASSERT_NO_FATAL_FAILURE(test::ClosedLoopbackPort(port));

    HttpClient client("Qorlan Updater");
    UpdateChecker checker = Checker("1.0");
    // A server that brings its own scheme is used as given. Here that allows plain http to the
    // local port, where the bare name of the other tests gets https.
    checker.server = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(checker.FetchVersionList(true, client), UpdateNoConnection);
    CheckRun run;
    EXPECT_FALSE(RunCheck(run, client, true, checker.server));
    // The message names the host alone; scheme and port are stripped from the configured server.
    EXPECT_EQ(run.prompt.Messages().at(0).text, "Unable to connect to update server 127.0.0.1\r\n");
}

} // namespace
} // namespace qor
