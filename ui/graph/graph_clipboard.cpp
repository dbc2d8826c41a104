// The graph clipboard of the desktop program.
#include "ui/graph/graph_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "include/korva/host/graph.h"

void graph_clipboard_put(gr_device *, const uint8_t *png, size_t png_size, const char *svg, size_t svg_size)
{
    QClipboard *clip = QGuiApplication::clipboard();
    // Without PNG bytes the clipboard keeps its old content, even when an SVG was passed.
    if (!clip || !png || png_size == 0)
        return;
    auto *data = new QMimeData;
    // This constructor copies the bytes, so the caller's buffer need not outlive the call.
    const QByteArray bytes(reinterpret_cast<const char *>(png), static_cast<qsizetype>(png_size));
    data->setData(QString::fromLatin1(GRAPH_CLIP_PNG), bytes);
    QImage image;
    // A PNG that Qt cannot decode is still offered as raw bytes, just without the bitmap.
    if (image.loadFromData(bytes, "PNG"))
        data->setImageData(image);
    if (svg && svg_size > 0)
        data->setData(QString::fromLatin1(GRAPH_CLIP_SVG), QByteArray(svg, static_cast<qsizetype>(svg_size)));
    // The clipboard owns the data from here on.
    clip->setMimeData(data);
}

// Copies must run on the GUI thread, as QClipboard requires.
void graph_clipboard_install() { host_graph_set_clipboard(graph_clipboard_put); }
