#pragma once

#include <QImage>

#include <future>
#include <vector>

// The program's icon, which every window of it shows, and so the task bar.
// Its images are read on a thread of their own from the moment this is made,
// so that start-up builds the window meanwhile instead of waiting on them.
// Made once the application is; Apply() waits for the images if need be and
// makes the icon the application's, which each window takes unless it has
// one of its own.
class TProgramIcon {
public:
    TProgramIcon();
    void Apply();

private:
    std::future<std::vector<QImage>> Images;
};
