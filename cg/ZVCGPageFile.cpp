/*
 * Turns page files into a list of separately encoded pages and back. Read opens a file through
 * ReadCGFile, ReadBytes starts from memory, and both end in TakeDocument, which checks the whole
 * document before it replaces the size and the pages. Failures go through Refuse, which changes
 * the error text alone. ToBytes decodes the stored pages again and nests them in one new document.
 */
#include "cg/ZVCGPageFile.h"

#include "cg/CGBinaryJson.h"
#include "core/ZvLogging.h"

#include <QFile>
#include <QJsonArray>
#include <QVariant>

int ReadCGFile(const QString& path, QJsonDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    document = CGBinaryJsonToDocument(file.readAll());
    return document.isObject() ? 1 : -2;
}

void ZVCGPageFile::Clear()
{
    m_width = 0;
    m_height = 0;
    m_pages.clear();
}

void ZVCGPageFile::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void ZVCGPageFile::AddPage(const QJsonObject& page)
{
    m_pages.append(CGBinaryJsonFromObject(page));
}

int ZVCGPageFile::Refuse(int result, const QString& error)
{
    m_error = error;
    // The text is passed as an argument, not as the format, because a path in it may contain a
    // percent sign.
    ZVLOG_WARNING("%s", qPrintable(error));
    return result;
}

int ZVCGPageFile::Read(const QString& path)
{
    QJsonDocument document;
    const int result = ReadCGFile(path, document);
    // A result of -2 is not handled here: the document is then no object, so TakeDocument refuses
    // it with the same code.
    if (result == kCannotOpen)
        return Refuse(result, QStringLiteral("CG page file %1 cannot be opened").arg(path));
    return TakeDocument(document, path);
}

int ZVCGPageFile::ReadBytes(const QByteArray& bytes)
{
    return TakeDocument(CGBinaryJsonToDocument(bytes), QStringLiteral("(memory)"));
}

int ZVCGPageFile::TakeDocument(const QJsonDocument& document, const QString& origin)
{
    if (!document.isObject())
        return Refuse(kNotAnObject,
                      QStringLiteral("CG page file %1 is truncated or not a binary JSON object").arg(origin));
    const QJsonObject root = document.object();
    const QJsonValue pages = root.value(QStringLiteral("CGS"));
    if (!pages.isArray())
        return Refuse(kNotAPageFile, QStringLiteral("CG page file %1 has no page list (CGS)").arg(origin));

    // Pages gather in a local list first, so a bad entry 2 after good entries 0 and 1 leaves
    // m_pages as it was.
    QList<QByteArray> pageBytes;
    const QJsonArray list = pages.toArray();
    for (int i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject())
            return Refuse(kNotAPageFile,
                          QStringLiteral("CG page file %1: entry %2 of CGS is not a page").arg(origin).arg(i));
        pageBytes.append(CGBinaryJsonFromObject(QJsonDocument::fromVariant(list.at(i).toVariant()).object()));
    }
    // Going through QVariant also accepts a number stored as text, such as "1920".
    m_width = root.value(QStringLiteral("width")).toVariant().toInt();
    m_height = root.value(QStringLiteral("height")).toVariant().toInt();
    m_pages = pageBytes;
    m_error.clear();
    return kRead;
}

QByteArray ZVCGPageFile::ToBytes() const
{
    QJsonArray pages;
    for (const QByteArray& bytes : m_pages)
        pages.append(CGBinaryJsonToDocument(bytes).object());
    QJsonObject root;
    root.insert(QStringLiteral("width"), m_width);
    root.insert(QStringLiteral("height"), m_height);
    root.insert(QStringLiteral("CGS"), pages);
    return CGBinaryJsonFromObject(root);
}
