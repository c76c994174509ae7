#pragma once

#include <string_view>

// Registers every interface file and screen of the program (the list is made by the build from the
// sources). Install it with ui::Nib::setRegistrations before the first screen is asked for; the
// registry runs it then.
void registerInterfaceFiles();
// Registers only the files that add screens the shell opens by name (OpenableScreens), with what
// else those files register: enough for the help's list of them, for a fraction of the work.
void registerOpenableScreens();

// Whether the application's own openers (another screen making it, or asking for it by its
// interface file's name) reach the screen of that name; the build reads them from the sources.
bool applicationOpensScreen(std::string_view name);
