#pragma once
// SIGPIPE, raised by a write on a socket that the peer (or our own stop) has closed, ends a
// process by default. The program wants the write to fail with EPIPE instead and handles that.
//
// IgnoreForProgram() is called first thing in the program's main: from then on no write ends the
// program. Code that writes to sockets through a library we do not control (librtmp writes with
// plain send()) calls IgnoreUnlessHandled() before its first connection, so a process without our
// main (a tool, a test) survives too; a handler that process installed itself is left alone.
//
// Any thread; the disposition is process-wide.
class ZvBrokenPipe
{
public:
    static void IgnoreForProgram();
    static void IgnoreUnlessHandled();
};
