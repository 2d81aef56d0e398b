#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Modal message boxes with the one button Ok, shown by every subsystem on the GUI thread.
// Return the button pressed; callers may ignore it.
QMessageBox::StandardButton showInformation(QWidget* parent, const QString& title,
                                            const QString& text);
QMessageBox::StandardButton showWarning(QWidget* parent, const QString& title, const QString& text);
