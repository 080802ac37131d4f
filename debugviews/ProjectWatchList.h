// The watch expressions a project file keeps, on their way to and from the watch list: kept as
// lines until the frame's watch list exists, then taken over by it, so that a project loaded
// before the list was made still shows its watches.
#pragma once
#include "project/ProjectServices.h"

#include <string>
#include <vector>

namespace qor {

class WatchTreeModel;

class ProjectWatchList : public WatchListIf {
public:
    // The kept expressions become the list's entries; none detaches it again.
    void Attach(WatchTreeModel* list);

    void Clear() override;
    void Add(const std::string& expression) override;
    std::vector<std::string> Expressions() const override;

private:
    WatchTreeModel* list_ = nullptr;
    std::vector<std::string> kept_;
};

} // namespace qor
