/*
 * Maps the id, name and title of each page file to its page index. It then resolves "#" targets
 * against that map or, failing it, as absolute or relative page numbers, and escapes other targets
 * into ASCII URIs. read() polls the library through waitUntil.
 */
#include "plugins/djvu/reading/pagetargets.h"

#include "plugins/djvu/reading/djvudocument.h"

#include <libdjvu/ddjvuapi.h>

PageTargets PageTargets::read(DjvuDocument& document)
{
    PageTargets targets;
    targets.m_pageCount = document.pageCount();
    ddjvu_document_t* const handle = document.handle();
    int files = 0;
    document.waitUntil([&] {
        files = ddjvu_document_get_filenum(handle);
        return true;
    });
    for (int file = 0; file < files; ++file) {
        ddjvu_fileinfo_t info {};
        ddjvu_status_t status = DDJVU_JOB_NOTSTARTED;
        document.waitUntil([&] {
            status = ddjvu_document_get_fileinfo(handle, file, &info);
            // Statuses from DDJVU_JOB_OK up mean the job ended, well or badly; only a successful
            // page file ("P") with a page number is kept.
            return status >= DDJVU_JOB_OK;
        });
        if (status != DDJVU_JOB_OK || info.type != 'P' || info.pageno < 0)
            continue;
        // The first file to claim a name keeps it, as the library's own look-up does.
        for (const char* name : {info.id, info.name, info.title}) {
            if (name && *name && !targets.m_names.contains(name))
                targets.m_names.insert(name, info.pageno);
        }
    }
    return targets;
}

int PageTargets::pageIndex(const QByteArray& target, int fromPage) const
{
    if (!isPageTarget(target))
        return -1;
    const QByteArray name = target.mid(1);
    int page = m_names.value(name, -1);
    if (page < 0 && !name.isEmpty()) {
        bool isNumber = false;
        const int number = name.toInt(&isNumber);
        if (isNumber) {
            const qint64 found = name.startsWith('+') || name.startsWith('-')
                ? qint64(fromPage) + number
                : qint64(number) - 1;
            // "#12" gives 11, and "#+1" from page 3 gives 4. Sums are clamped to -1 or
            // m_pageCount, both rejected below, so a huge value cannot wrap when narrowed to int.
            page = int(qBound(qint64(-1), found, qint64(m_pageCount)));
        }
    }
    return page >= 0 && page < m_pageCount ? page : -1;
}

QByteArray PageTargets::uri(const QByteArray& target)
{
    static const QByteArray unsafe = "\"<>\\^`{|} ";
    QByteArray out;
    out.reserve(target.size());
    for (const char byte : target) {
        const auto code = static_cast<unsigned char>(byte);
        // A space becomes %20, byte 0xE9 becomes %E9.
        if (code < 0x21 || code > 0x7E || unsafe.contains(byte))
            out += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        else
            out += byte;
    }
    return out;
}
