#pragma once
// Page objects as bytes: one binary JSON document per page,
//   { "CG_Name": text, "CG_TempletImage": Base64 PNG (optional), "LayerS": [...] }
// the form a page travels in on the event bus, inside page files and from the
// remote title client.
//
// Reading never fails: members that are missing or of another type take their
// defaults, and bytes that are not a page object give a page with an empty name,
// no thumbnail and no layers. Every layer goes through ZVCG::PasteLayer, so the
// layers are numbered 1, 2, 3 ... in LayerS order and their names get "_" and the
// new index appended.
//
// Threads: pure functions; the page is created in (and belongs to) the calling
// thread, which is the CG thread in the running program.
#include <QByteArray>
#include <QString>

class ZVCG;

// The page written by ZVCG::ToJson as binary JSON.
QByteArray CGPageToBytes(ZVCG& page, bool withThumbnail);
// A new page (owned by the caller) with index `pageIndex` built from the bytes.
ZVCG* CGPageFromBytes(const QByteArray& bytes, int pageIndex);

// Why the bytes cannot be taken as a page object, or an empty text when they
// can: a binary JSON object whose "CG_Name" (when present) is text, whose
// "CG_TempletImage" (when present) is Base64 text, and whose "LayerS" is a list
// of layer objects, each with a "BaseSet" object naming a layer kind 1 to 8.
// Page files and remote title clients are checked with it before a page is
// listed, so a damaged page never replaces a good one.
QString CGPageObjectProblem(const QByteArray& bytes);
