#pragma once

#include <QAction>
#include <QString>

namespace corvane {

// A menu item's title as the menu shows it: without the access key's marker, "&&" as "&".
inline QString shownTitle(const QAction& action) {
    QString shown;
    const QString text = action.text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

} // namespace corvane
