#pragma once
// Page files (".zv"): one binary JSON document holding the picture size the
// pages were made for and the page objects, in the order the page window lists
// them:
//   { "width": int, "height": int, "CGS": [ page object, ... ] }
//
// ReadCGFile is the plain reader: 1 when the file holds an object, -1 when it
// cannot be opened, -2 when it is not a binary JSON object (truncated, corrupt,
// text JSON, an array root).
//
// ZVCGPageFile reads a whole page file or nothing: a file that cannot be opened,
// is truncated or is not a page file (no "CGS" array, or an element of it that
// is not an object) is refused with a result code, a clear error text and one
// log line, and leaves what the reader held before untouched, so a caller never
// loads part of a file. A missing "width" or "height" reads as 0.
//
// Threads: no shared state; one object is used by one thread at a time.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

int ReadCGFile(const QString& path, QJsonDocument& document);

class ZVCGPageFile {
public:
    enum Result { kRead = 1, kCannotOpen = -1, kNotAnObject = -2, kNotAPageFile = -3 };

    // Reads the file at `path`; one of Result.
    int Read(const QString& path);
    // Reads a page file already in memory; kRead, kNotAnObject or kNotAPageFile.
    int ReadBytes(const QByteArray& bytes);
    QString ErrorText() const { return m_error; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetSize(int width, int height);
    // Each page object as binary JSON, ready for the page reader.
    QList<QByteArray> Pages() const { return m_pages; }
    void AddPage(const QJsonObject& page);
    void Clear();

    // The page file as binary JSON.
    QByteArray ToBytes() const;

private:
    int TakeDocument(const QJsonDocument& document, const QString& origin);
    int Refuse(int result, const QString& error);

    int m_width = 0;
    int m_height = 0;
    QList<QByteArray> m_pages;
    QString m_error;
};
