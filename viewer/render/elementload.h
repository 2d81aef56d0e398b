#pragma once

#include <memory>
#include <mutex>

#include <QList>

class QThread;

namespace zelmora {

namespace Model {
class Annotation;
class FormField;
class Page;
struct Link;
} // namespace Model

// The links, annotations and form fields of one page, read on a pool thread for a page item.
//
// Shared by the job and the item. The job makes the elements on its thread and, unless the item
// has gone meanwhile, moves them to the item's thread and marks them read; the item takes them
// over from then on. An item that goes first leaves them to the job, which deletes them on the
// thread that made them; the load holds the page's document (DocumentHold) until after them.
// run() belongs to the pool thread, the rest to the GUI thread.
class ElementLoad
{
public:
    // `withEditables` false reads the links alone.
    ElementLoad(const Model::Page* page, bool withEditables);
    ~ElementLoad();

    void run(QThread* itemThread);

    // Hands the elements over once read and returns true; false, taking nothing, before. With
    // `abandon` the item is going: a run still to come keeps what it reads to itself.
    bool take(QList<Model::Link*>& links, QList<Model::Annotation*>& annotations,
              QList<Model::FormField*>& formFields, bool abandon = false);

private:
    Q_DISABLE_COPY_MOVE(ElementLoad)

    // Let go of after the elements.
    const std::shared_ptr<const void> m_documentHold;
    const Model::Page* const m_page;
    const bool m_withEditables;

    std::mutex m_mutex;
    bool m_read = false;
    bool m_abandoned = false;
    QList<Model::Link*> m_links;
    QList<Model::Annotation*> m_annotations;
    QList<Model::FormField*> m_formFields;
};

} // namespace zelmora
