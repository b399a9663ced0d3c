#pragma once
// File dialog filters written the Windows way, "Text (*.txt)|*.txt|All Files
// (*.*)|*.*||", as Qt name filters ("Text (*.txt)", "All Files (*)").
#include <QStringList>
#include <string>

namespace platform {

// One Qt filter per description and pattern pair. Qt reads the patterns
// from the parentheses of each filter, so those are rewritten from the
// pattern part, with "*.*" (every file there) becoming "*" (every file here).
QStringList NameFiltersOf(const std::string& windowsFilter);

}  // namespace platform
