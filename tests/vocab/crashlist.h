#pragma once

#include <QString>

// The two versions of the 10000-line list that the crash test's writer writes in turn.
// They differ in every line and in length, so that any mix of the two shows.
inline QString crashListLine(int version, int row)
{
    return version == 0 ? QStringLiteral("word%1,意味%1,0").arg(row, 5, 10, QLatin1Char('0'))
                        : QStringLiteral("word%1,別の意味%1,1").arg(row, 5, 10, QLatin1Char('0'));
}
inline constexpr int kCrashListRows = 10000;
