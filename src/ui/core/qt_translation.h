#pragma once
// Screens layer: Qt's own dialogs (print, preview, file, standard buttons) in the shop's language.

class QTranslator;

namespace vildo {

// Makes Russian (Russia) the default locale and installs Qt's own Russian texts, looked up beside the
// program first ("translations" next to it, where a Windows install keeps them), then where Qt keeps them.
// Call before any window is made. Returns the installed translator, owned by the application, or null when
// no file was found: Qt's dialogs then stay in English and nothing else changes.
QTranslator* installQtTranslation();

} // namespace vildo
