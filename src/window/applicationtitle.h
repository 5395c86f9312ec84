#pragma once

// Caption of the editor window, of every error box and question, and the end
// of the other windows' titles.
inline constexpr const char *ApplicationTitle = "Quorvane";
