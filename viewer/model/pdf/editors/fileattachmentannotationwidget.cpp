#include "viewer/model/pdf/editors/fileattachmentannotationwidget.h"

#include "common/appconfig.h"
#include "common/messagebox.h"
#include "viewer/model/pdf/editors/editorkeys.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QMenu>
#include <QMutexLocker>
#include <QSaveFile>
#include <QUrl>

#include <poppler-annotation.h>
#include <poppler-qt6.h>

namespace zelmora {

namespace {

// The name comes from the document, so it may climb out of the chosen folder ("../") or name
// another one outright ("/etc/...", "C:\..."): only its last component is proposed.
QString safeFileName(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        return FileAttachmentAnnotationWidget::tr("attachment");
    }
    return fileName;
}

// Through a temporary file, so that a short write (a full disk) never leaves a truncated file in
// place of the attachment.
bool writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace

FileAttachmentAnnotationWidget::FileAttachmentAnnotationWidget(
    QMutex* mutex, Poppler::FileAttachmentAnnotation* annotation, QWidget* parent)
    : QToolButton(parent)
    , m_mutex(mutex)
    , m_annotation(annotation)
    , m_menu(new QMenu(this))
    , m_saveAction(m_menu->addAction(tr("Save...")))
    , m_saveAndOpenAction(m_menu->addAction(tr("Save and open...")))
{
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    setIcon(QIcon::fromTheme(QStringLiteral("mail-attachment"),
                             QIcon(QStringLiteral(":icons/mail-attachment"))));

    connect(m_menu, &QMenu::aboutToShow, this, &FileAttachmentAnnotationWidget::onAboutToShow);
    connect(m_menu, &QMenu::aboutToHide, this, &FileAttachmentAnnotationWidget::onAboutToHide);
    connect(m_saveAction, &QAction::triggered, this,
            &FileAttachmentAnnotationWidget::onSaveTriggered);
    connect(m_saveAndOpenAction, &QAction::triggered, this,
            &FileAttachmentAnnotationWidget::onSaveAndOpenTriggered);
}

void FileAttachmentAnnotationWidget::setSavePathDialog(SavePathDialog dialog)
{
    m_savePathDialog = std::move(dialog);
}

void FileAttachmentAnnotationWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hideOnEscape(this, event)) {
        QToolButton::keyPressEvent(event);
    }
}

void FileAttachmentAnnotationWidget::onSaveTriggered()
{
    save(false);
}

void FileAttachmentAnnotationWidget::onSaveAndOpenTriggered()
{
    save(true);
}

// The menu would open beneath the overlays of neighbouring elements otherwise.
void FileAttachmentAnnotationWidget::onAboutToShow()
{
    if (QGraphicsProxyWidget* proxy = graphicsProxyWidget()) {
        proxy->setZValue(1.0);
    }
}

void FileAttachmentAnnotationWidget::onAboutToHide()
{
    if (QGraphicsProxyWidget* proxy = graphicsProxyWidget()) {
        proxy->setZValue(0.0);
    }
}

// Nothing of this widget is used once the dialog is open: the annotation, and this widget with
// it, may be destroyed while the dialog runs its own event loop.
void FileAttachmentAnnotationWidget::save(bool open)
{
    QString name;
    QByteArray data;
    {
        const QMutexLocker locker(m_mutex);
        if (Poppler::EmbeddedFile* embeddedFile = m_annotation->embeddedFile()) {
            name = embeddedFile->name();
            data = embeddedFile->data();
        }
    }

    const QString proposedPath
        = QDir(AppConfig::instance()->lastSavePath()).filePath(safeFileName(name));
    const QString caption = tr("Save file attachment");
    QWidget* const dialogParent = QApplication::activeWindow();
    const QString path = m_savePathDialog
        ? m_savePathDialog(dialogParent, caption, proposedPath)
        : QFileDialog::getSaveFileName(dialogParent, caption, proposedPath);
    if (path.isEmpty()) {
        return;
    }

    if (!writeFile(path, data)) {
        showWarning(nullptr, tr("Warning"),
                    tr("Could not save file attachment to '%1'.").arg(path));
        return;
    }

    AppConfig::instance()->setLastSavePath(QFileInfo(path).absolutePath());

    if (open && !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        showWarning(nullptr, tr("Warning"),
                    tr("Could not open file attachment saved to '%1'.").arg(path));
    }
}

} // namespace zelmora
