// A short message over whatever the current scene shows (where a shared image went, a game
// service that is not signed in). One at a time: a new toast replaces the one on screen; each
// removes itself once it has faded out.
#pragma once

#include <string>

// line is the message; detail, when given, a smaller second line (a path, say).
void ShowServiceToast(const std::string& line, const std::string& detail = "");
// The toast on screen now, if any (tests): its two lines.
bool ServiceToastShown(std::string* line = nullptr, std::string* detail = nullptr);
