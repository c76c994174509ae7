#pragma once

// Registers every interface file and screen of the program (the list is made by the build from the
// sources). Install it with ui::Nib::setRegistrations before the first screen is asked for; the
// registry runs it then.
void registerInterfaceFiles();
// Registers only the files that add screens the shell opens by name (OpenableScreens), with what
// else those files register: enough for the help's list of them, for a fraction of the work.
void registerOpenableScreens();
