#pragma once

// Registers every interface file and screen of the program (the list is made by the build from the
// sources). Install it with ui::Nib::setRegistrations before the first screen is asked for; the
// registry runs it then.
void registerInterfaceFiles();
