#pragma once

#include <QPlainTextEdit>

class QMutex;

namespace Poppler {
class Annotation;
}

namespace zelmora {

// Edits the contents of a note or highlight annotation in place; every change is written back
// at once and then reported by wasModified().
//
// GUI thread only. The annotation and the document's mutex are not owned; the mutex (null: no
// locking) is held around each call into Poppler and never while a signal is emitted.
class AnnotationWidget : public QPlainTextEdit
{
    Q_OBJECT

public:
    AnnotationWidget(QMutex* mutex, Poppler::Annotation* annotation, QWidget* parent = nullptr);

signals:
    void wasModified();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void on_textChanged();

private:
    QMutex* const m_mutex;
    Poppler::Annotation* const m_annotation;
};

} // namespace zelmora
