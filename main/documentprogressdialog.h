#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QProgressBar;
class QPushButton;

// The small frameless modal card shown while a document plug-in converts a document or exports
// its images: a title, a thin bar in per-mille steps (or a busy indicator while the total is
// unknown), a status line and a Cancel button. It reports a cancel request once and keeps
// showing until onFinished, which only hides it; whoever made it deletes it later. The user
// moves it by dragging it anywhere with the left button.
//
// Owns its widgets through the card that fills it. The dialog is placed and dragged in global
// (screen) coordinates; m_dragOffset is the cursor's distance from the dialog's top-left corner.
// GUI thread only.
class DocumentProgressDialog : public QDialog
{
    Q_OBJECT

public:
    // Builds the dialog and centres it on the parent's window (or screen); does not show it.
    explicit DocumentProgressDialog(const QString& title, QWidget* parent = nullptr);
    ~DocumentProgressDialog() override;

signals:
    void cancelRequested();

public slots:
    // A total of 0 or less shows the busy indicator; an empty detail keeps the status line.
    void onProgress(int current, int total, const QString& detail);
    // The success flag has no effect: the dialog fills its bar and hides either way.
    void onFinished(bool success);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildCard(const QString& title);
    void centreOnReference();

    QLabel* m_titleLabel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
