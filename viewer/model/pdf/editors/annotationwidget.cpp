/*
 * Edits an annotation's contents as plain text. The constructor reads the contents under the
 * mutex. Each later change writes the whole text back in on_textChanged, and then wasModified is
 * emitted, because the two connections run in the order they were made.
 */
#include "viewer/model/pdf/editors/annotationwidget.h"

#include "viewer/model/pdf/editors/editorkeys.h"

#include <QMutexLocker>

#include <poppler-annotation.h>

namespace zelmora {

AnnotationWidget::AnnotationWidget(QMutex* mutex, Poppler::Annotation* annotation, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_mutex(mutex)
    , m_annotation(annotation)
{
    setTabChangesFocus(true);

    QString contents;
    {
        const QMutexLocker locker(m_mutex);
        contents = m_annotation->contents();
    }
    setPlainText(contents);

    // Connected after the text is filled in, so that showing the annotation writes nothing back.
    connect(this, &QPlainTextEdit::textChanged, this, &AnnotationWidget::on_textChanged);
    connect(this, &QPlainTextEdit::textChanged, this, &AnnotationWidget::wasModified);

    // Puts the cursor after the existing text, ready to append.
    moveCursor(QTextCursor::End);
}

void AnnotationWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hideOnEscape(this, event)) {
        QPlainTextEdit::keyPressEvent(event);
    }
}

void AnnotationWidget::on_textChanged()
{
    // The text is read before locking, so the mutex covers only the call into Poppler.
    const QString contents = toPlainText();

    const QMutexLocker locker(m_mutex);
    m_annotation->setContents(contents);
}

} // namespace zelmora
