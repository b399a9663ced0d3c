/*
 * Splits the decoded filter at "|" and reads the parts as description and pattern pairs,
 * rebuilding each description's parentheses from its own patterns.
 */
#include "platform/gui/file_filter.h"

#include "platform/text.h"

namespace platform {

QStringList NameFiltersOf(const std::string& windowsFilter) {
  const QStringList parts = DecodeText(windowsFilter).split(QLatin1Char('|'));
  QStringList filters;
  // An odd last part is dropped; "Text (*.txt)|*.txt|All (*.*)|*.*||" splits into six parts, the
  // pairs at 0 and 2 give "Text (*.txt)" and "All (*)", and the empty description at 4 ends the
  // loop.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    if (description.isEmpty()) break;  // the closing "||"
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    // A trailing "(...)" is cut only when text comes before it, so a description that is all
    // parentheses stays whole.
    if (open > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(open).trimmed();
    filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

}  // namespace platform
