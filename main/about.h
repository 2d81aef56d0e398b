#pragma once

#include <memory>

#include <QDialog>

class Ui_About;

// The About dialog: the application's icon, name and version, the rights notice with the
// current year, and a "More Info" button that opens the product page. Its widgets sit at fixed
// positions in a dialog of fixed size (pixels, relative to the dialog). It deletes itself when
// closed.
//
// Owns its form object, whose widgets are its children. GUI thread only.
class About : public QDialog
{
    Q_OBJECT

public:
    explicit About(QWidget* parent = nullptr);
    ~About() override;

private:
    const std::unique_ptr<Ui_About> m_ui;
};

// Runs a new About dialog modally over the application's active window (or without a parent
// when no window is active) and returns once it has been closed and deleted. The help menu's
// About entry calls it. GUI thread only.
void showAboutDialog();
