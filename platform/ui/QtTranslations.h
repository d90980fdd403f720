#pragma once

namespace k4::ui {

// Loads Qt's own German texts (the buttons and labels of the file, print and
// page setup dialogs and of the standard message boxes) into the application,
// once per process. false when the installation has no German catalogue for
// Qt; the standard dialogs then stay English.
bool InstallGermanQtTranslations();

} // namespace k4::ui
