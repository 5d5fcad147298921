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

class ZVCG;

// The page written by ZVCG::ToJson as binary JSON.
QByteArray CGPageToBytes(ZVCG& page, bool withThumbnail);
// A new page (owned by the caller) with index `pageIndex` built from the bytes.
ZVCG* CGPageFromBytes(const QByteArray& bytes, int pageIndex);
