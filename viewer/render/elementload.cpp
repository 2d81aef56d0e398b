/*
 * Carries one page's links, and with `withEditables` its annotations and form fields, from a pool
 * thread to the page item under one mutex. run() reads them and stores them; take() hands them
 * over once they are marked read and clears the mark. Whatever is never taken is deleted by the
 * destructor.
 */
#include "viewer/render/elementload.h"

#include "viewer/model/annotation.h"
#include "viewer/model/formfield.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/render/documenthold.h"

#include <utility>

#include <QThread>

namespace zelmora {

ElementLoad::ElementLoad(const Model::Page* page, bool withEditables)
    : m_documentHold(DocumentHold::of(page))
    , m_page(page)
    , m_withEditables(withEditables)
{ }

ElementLoad::~ElementLoad()
{
    qDeleteAll(m_links);
    qDeleteAll(m_annotations);
    qDeleteAll(m_formFields);
}

void ElementLoad::run(QThread* itemThread)
{
    QList<Model::Link*> links = m_page->links();
    QList<Model::Annotation*> annotations;
    QList<Model::FormField*> formFields;
    if (m_withEditables) {
        annotations = m_page->annotations();
        formFields = m_page->formFields();
    }

    // The reading above runs outside the lock, so a take() on the GUI thread never waits for
    // Poppler.
    const std::lock_guard locker(m_mutex);
    if (!m_abandoned) {
        // Only the QObject elements change thread; links are plain structs and stay as read.
        for (Model::Annotation* annotation : std::as_const(annotations)) {
            annotation->moveToThread(itemThread);
        }
        for (Model::FormField* formField : std::as_const(formFields)) {
            formField->moveToThread(itemThread);
        }
        m_read = true;
    }
    // Stored even when abandoned, so the destructor deletes them.
    m_links = std::move(links);
    m_annotations = std::move(annotations);
    m_formFields = std::move(formFields);
}

bool ElementLoad::take(QList<Model::Link*>& links, QList<Model::Annotation*>& annotations,
                       QList<Model::FormField*>& formFields, bool abandon)
{
    const std::lock_guard locker(m_mutex);
    m_abandoned = m_abandoned || abandon;
    if (!m_read) {
        return false;
    }
    m_read = false;
    links = std::exchange(m_links, {});
    annotations = std::exchange(m_annotations, {});
    formFields = std::exchange(m_formFields, {});
    return true;
}

} // namespace zelmora
