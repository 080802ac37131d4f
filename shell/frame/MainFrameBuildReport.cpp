// Build Report: the rows of the project's last link, or of the last stand-alone assembly.
#include "buildsys/ChipMemoryFacts.h"
#include "buildsys/FirmwareImage.h"
#include "buildsys/MapFileReader.h"
#include "common/Paths.h"
#include "shell/frame/MainFrameBuildService.h"

#include <filesystem>
#include <system_error>

namespace qor {

void MainFrameBuildService::ShowBuildReport() {
    BuildReportRows rows;
    if (host_ && project_.State().ProjectOpen) {
        BuildConfigurationView& configuration = host_->Configuration();
        const ProjectConfiguration& values = configuration.Values();
        ProjectReportRequest request;
        request.outputImagePath = configuration.OutputImagePath();
        request.externalRamBase = values.Xdata;
        const std::string image = configuration.EmbeddedImagePath();
        if (!image.empty())
            CheckFirmwareImage(PathToFileSystem(image), FirmwareCheckReport{}, ChipMemoryFactsFor(values.Profile),
                               request.image);
        // A project never built has no map to report from; that is no error of a map.
        std::error_code ignored;
        if (!std::filesystem::exists(PathToFileSystem(MapFilePathFor(request.outputImagePath)), ignored)) {
            prompt_.MessageBox(NotBuiltYet, "Build Report", PromptButtons::Ok, PromptIcon::Information);
            return;
        }
        std::string error;
        if (!BuildProjectReport(request, rows, error)) {
            prompt_.MessageBox("Error processing Mapfile:\n" + error, "Build Report", PromptButtons::Ok,
                               PromptIcon::Error);
            return;
        }
    } else {
        if (!standaloneUse_.Known())
            return;
        BuildStandaloneReport(standaloneUse_, rows);
    }
    if (showReport_)
        showReport_(rows);
}

} // namespace qor
