#include "fakeannotation.h"

#include "fakeeditor.h"

namespace zelmora::Test {

FakeAnnotation::FakeAnnotation(const Spec& spec)
    : m_spec(spec)
{ }

QWidget* FakeAnnotation::createWidget()
{
    if (!m_spec.hasEditor) {
        return nullptr;
    }
    auto* editor = new FakeEditor(m_spec.contents, m_spec.editorSize);
    connect(editor, &QLineEdit::textEdited, this, &Model::Annotation::wasModified);
    return editor;
}

} // namespace zelmora::Test
