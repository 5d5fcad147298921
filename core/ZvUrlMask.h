#pragma once
// Masking of secrets in addresses before they are logged.
//
// Push addresses carry their credentials in clear: the stream key as the last path segment
// ("rtmp://host/live/<key>"), tokens in the query ("?sign=...&t=..."), and sometimes a password in
// the user part ("rtmp://user:password@host/..."). Every log line that shows such an address
// passes it through MaskUrl first, so the log still tells which server and application were
// used but never what would let someone else publish.
//
//   MaskUrl("rtmp://u:pw@host:1935/live/abc?sign=1")  -> "rtmp://u:****@host:1935/live/****?sign=****"
//   MaskUrl("rtmp://host/live")                       -> "rtmp://host/live"
//   MaskUrl("abc")  (no scheme: a bare key or name)   -> "****"
//
// Kept: scheme, user name, host, port, the first path segment (the application) and the query's
// parameter names. Replaced by "****": a password, every path segment after the first, every
// query value and a fragment.
//
// Pure functions; any thread.
#include <QString>

#include <string>

QString MaskUrl(const QString& url);
std::string MaskUrl(const std::string& url);
// "****" for any non-empty secret (a stream name, a password), empty for an empty one.
QString MaskSecret(const QString& secret);
