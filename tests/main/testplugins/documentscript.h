#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zelmora::Test {

// What a document file asks of the scripted test plug-ins. The file holds one JSON object; every
// key is optional and a missing key, a value of another type or an unknown word takes the
// default given below. A file that cannot be read or holds no JSON object scripts the defaults
// only.
//
//   {
//     "loader": {
//       "create": true,           // false: createLoader answers null
//       "emitFrom": "start",      // "start": every signal inside start() (and the cancel
//                                 // failure inside cancel()); "thread": from a std::thread
//                                 // that the loader owns and joins
//       "progress": ["Reading", {"current": 0, "total": 0, "detail": ""}],
//                                 // emitted in order before the result: a text as
//                                 // progress(n, count, text) for the n-th entry (from 1), an
//                                 // object with exactly its values (missing ones 0 and "")
//       "warnings": ["Page 2 is damaged"],
//                                 // emitted as warning(text) after the progress, before the
//                                 // result
//       "result": "fail",         // "file": pdfFileReady(pdf); "data": pdfDataReady with the
//                                 // bytes of the file pdf, or failed("Cannot read <pdf>") when
//                                 // it cannot be read; "fail": failed(message);
//                                 // "waitForCancel": no final signal until cancel()
//       "pdf": "",                // a relative path is taken from the document's folder
//       "message": "No loader script in the document.",
//       "cancelMessage": ""       // failed(cancelMessage) ends a cancelled loader
//     },
//     "imageExport": {
//       "supported": false,       // supportsImageExport's answer; false also makes
//                                 // createImageExporter answer null
//       "create": true,           // false: createImageExporter answers null
//       "emitFrom": "start",      // as for the loader
//       "images": 0,              // images written, fewer when a limit of 0 or more is given:
//                                 // "image-001.png", "image-002.png", ... in the output folder,
//                                 // each followed by imageExported(path) and
//                                 // progress(n, count, "Image n of count")
//       "result": "finished",     // "finished", "fail" (failed(message)) or "waitForCancel"
//       "message": "",
//       "cancelMessage": ""
//     },
//     "widget": {
//       "create": true,           // false: createDocumentWidget answers null
//       "text": null,             // the label's text; without it, the document's whole text
//       "error": "",              // written into the error text when create is false; an
//                                 // empty text leaves the error text as it was
//       "bookmarks": false        // supportsBookmarks' answer
//     }
//   }
//
// An output folder that cannot be written ends an export with failed("Cannot write <path>").
// cancel() before the final signal ends a loader or exporter with failed(cancelMessage): before
// its next step, at once when it waits, or as soon as start() is called when it came earlier;
// after the final signal it does nothing.
//
// Documents by extension: "*.sdoc", "*.sdoc2" and "*.sdz" go to the scripted document plug-in,
// "*.wdoc" to the text widget plug-in, "*.both" to the plug-in of both kinds. What they make
// carries the dynamic properties "pluginObject" (the root object of the plug-in that made it)
// and "documentPath" (the path as given); an exporter also "outputFolder" and "limit", a widget
// "hostTemporaryDirectory" (the host's answer, empty without a host).
struct DocumentScript
{
    enum class LoaderResult { File, Data, Fail, WaitForCancel };
    enum class ExportResult { Finished, Fail, WaitForCancel };

    struct Progress
    {
        int current = 0;
        int total = 0;
        QString detail;
    };

    struct Loader
    {
        bool create = true;
        bool ownThread = false;
        QList<Progress> progress;
        QStringList warnings;
        LoaderResult result = LoaderResult::Fail;
        // Absolute.
        QString pdf;
        QString message = QStringLiteral("No loader script in the document.");
        QString cancelMessage;
    };

    struct ImageExport
    {
        bool supported = false;
        bool create = true;
        bool ownThread = false;
        int images = 0;
        ExportResult result = ExportResult::Finished;
        QString message;
        QString cancelMessage;
    };

    struct Widget
    {
        bool create = true;
        QString text;
        QString error;
        bool bookmarks = false;
    };

    static DocumentScript read(const QString& documentPath);

    Loader loader;
    ImageExport imageExport;
    Widget widget;
};

} // namespace zelmora::Test
