#pragma once

#include <functional>

#include <QToolButton>

class QAction;
class QMenu;
class QMutex;

namespace Poppler {
class FileAttachmentAnnotation;
}

namespace zelmora {

// A button whose menu saves the file embedded in a file-attachment annotation, and optionally
// opens the saved copy with the desktop's default application.
//
// GUI thread only. The annotation and the document's mutex are not owned; the mutex (null: no
// locking) is held only while the embedded file is copied, never across a dialog or message box.
class FileAttachmentAnnotationWidget : public QToolButton
{
    Q_OBJECT

public:
    // Asks where to save; an empty answer cancels. The default is QFileDialog::getSaveFileName
    // without a filter, which a test answers in place of a person.
    using SavePathDialog = std::function<QString(QWidget* parent, const QString& caption,
                                                 const QString& proposedPath)>;

    FileAttachmentAnnotationWidget(QMutex* mutex, Poppler::FileAttachmentAnnotation* annotation,
                                   QWidget* parent = nullptr);

    // An empty function brings the default back.
    void setSavePathDialog(SavePathDialog dialog);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onSaveTriggered();
    void onSaveAndOpenTriggered();
    void onAboutToShow();
    void onAboutToHide();

private:
    void save(bool open);

    QMutex* const m_mutex;
    Poppler::FileAttachmentAnnotation* const m_annotation;
    QMenu* const m_menu;
    QAction* const m_saveAction;
    QAction* const m_saveAndOpenAction;
    SavePathDialog m_savePathDialog;
};

} // namespace zelmora
