/*
 * Thin wrappers over QMessageBox's static functions that fix the buttons to Ok alone and name no
 * default button, so callers pass only parent, title and text.
 */
#include "common/messagebox.h"

QMessageBox::StandardButton showInformation(QWidget* parent, const QString& title,
                                            const QString& text)
{
    return QMessageBox::information(
        parent, title, text, QMessageBox::StandardButtons(QMessageBox::Ok), QMessageBox::NoButton);
}

QMessageBox::StandardButton showWarning(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::warning(parent, title, text, QMessageBox::StandardButtons(QMessageBox::Ok),
                                QMessageBox::NoButton);
}
