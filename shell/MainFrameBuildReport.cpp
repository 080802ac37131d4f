// Build Report: the rows of the project's last link, or of the last stand-alone assembly.
#include "buildsys/ChipMemoryFacts.h"
#include "buildsys/FirmwareImage.h"
#include "common/Paths.h"
#include "shell/MainFrameBuildService.h"

namespace qor {

// An open project takes precedence; the figures of the last stand-alone assembly are used only
// without one.
void MainFrameBuildService::ShowBuildReport() {
    BuildReportRows rows;
    if (host_ && project_.State().ProjectOpen) {
        BuildConfigurationView& configuration = host_->Configuration();
        const ProjectConfiguration& values = configuration.Values();
        ProjectReportRequest request;
        request.outputImagePath = configuration.OutputImagePath();
        request.externalRamBase = values.Xdata;
        const std::string image = configuration.EmbeddedImagePath();
        // Without an embedded image the check is skipped and request.image keeps its default
        // value.
        if (!image.empty())
            CheckFirmwareImage(PathToFileSystem(image), FirmwareCheckReport{}, ChipMemoryFactsFor(values.Profile),
                               request.image);
        std::string error;
        if (!BuildProjectReport(request, rows, error)) {
            // Leaving here keeps rows that may be only partly filled from reaching showReport_.
            prompt_.MessageBox("Error processing Mapfile:\n" + error, "Build Report", PromptButtons::Ok,
                               PromptIcon::Error);
            return;
        }
    } else {
        // With neither a project nor a known stand-alone assembly, nothing is shown, not even an
        // empty report.
        if (!standaloneUse_.Known())
            return;
        BuildStandaloneReport(standaloneUse_, rows);
    }
    if (showReport_)
        showReport_(rows);
}

} // namespace qor
