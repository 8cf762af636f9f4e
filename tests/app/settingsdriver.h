#pragma once

#include "tform1.h"
#include "tform2.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Clicks 設定 and, once the real settings dialog runs modally, hands it to `act`, which
// presses one of its buttons or closes it. A dialog `act` leaves open is closed, so the
// click always returns. Returns whether a dialog opened.
inline bool openSettings(TForm1 &w, const std::function<void(TForm2 &)> &act)
{
    bool opened = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QPointer<TForm2> dialog = w.findChild<TForm2 *>();
        if (!dialog || !dialog->isVisible())
            return;
        opened = true;
        act(*dialog);
        if (dialog && dialog->isVisible())
            dialog->close();
    });
    timer.start(0);
    w.Button7->click();
    return opened;
}

// Opens the settings dialog and presses one of its buttons.
inline bool pressInSettings(TForm1 &w, QPushButton *TForm2::*button)
{
    return openSettings(w, [button](TForm2 &d) { (d.*button)->click(); });
}
