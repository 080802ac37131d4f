// A generated benchmark project in a BuildHost; see BenchProjectHost.h.
#include "bench/support/BenchProjectHost.h"

#include "project/ProjectLoader.h"

namespace qor::bench {

bool BenchProjectHost::Load(const std::string& projectFile) {
    // The old host goes before the model it was made from is loaded again. A failed load leaves
    // host_ empty, and Host() must not be called then.
    host_.reset();
    std::string failure;
    if (OpenProjectFile(model_, services_.Services(), projectFile, &failure) != LoadResult::Loaded) {
        std::cerr << "the generated project does not load: " << failure << "\n";
        return false;
    }
    host_.emplace(BuildHostServices{prompt_, clock_, documents_, environment_}, model_);
    return true;
}

} // namespace qor::bench
