/*
 * Converts between time_t and the stored date text, which is month/day/year with a 24-hour time in
 * UTC, and turns stored text into a short local date or date-time for display.
 * StoredDateToLocalText parses with ParseStoredDate, then formats with the user's locale, and
 * gives an empty string for empty or unreadable text.
 */
#include "core/db/dates.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include "platform/text.h"

namespace keyward {

std::string FormatStoredDate(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &utc);
  return text;
}

bool ParseStoredDate(const std::string& text, std::time_t& when) {
  // Reads more than FormatStoredDate writes: one-digit month, day and hour, a time without
  // seconds, no time at all (giving midnight), and blanks around the text.
  static const QRegularExpression pattern(
      R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)");
  const auto match = pattern.match(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  if (!match.hasMatch()) return false;
  const QDate date(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
  // Out-of-range parts, such as month 13 or minute 61, pass the pattern but fail here.
  if (!date.isValid() || !time.isValid()) return false;
  when = static_cast<std::time_t>(QDateTime(date, time, Qt::UTC).toSecsSinceEpoch());
  return true;
}

std::string StoredDateToLocalText(const std::string& stored, int withTime) {
  std::time_t when = 0;
  if (stored.empty() || !ParseStoredDate(stored, when)) return {};
  const QDateTime local = QDateTime::fromSecsSinceEpoch(when).toLocalTime();
  const QLocale locale;
  // A nonzero withTime selects the short date and time; zero selects the short date alone.
  const QString text = withTime ? locale.toString(local, QLocale::ShortFormat)
                                : locale.toString(local.date(), QLocale::ShortFormat);
  return platform::EncodeText(text);
}

}  // namespace keyward
