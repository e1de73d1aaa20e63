#pragma once
// Runs commands of the newer layer over one link. execute drives a command through its
// exchanges: begin (arguments checked, deadline set, answer cleared), the first request, each
// answer, and while the command wants it, polling exchanges (a cancel noticed between them, the
// deadline checked, the poll interval waited). It never throws: every outcome is its result.
//
// Success means every exchange completed and every answer parsed; whether the base unit
// accepted the command is the command's isOk. The usual task:
//
//     KVX844::Executor844 executor;
//     if (auto r = executor.openUsb(serial); r.kind() != 0) throw r;
//     if (auto r = executor.execute(cmd); r.kind() != 0) throw r;
//     if (!cmd.isOk()) throw cmd;          // a copy, reported by its TcmdFailureText
#include "ExecResult.h"
#include "Icmd.h"

namespace norvaq::com {

class Executor {
  public:
    Executor() = default;
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;
    virtual ~Executor() = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Sends one frame; a link failure is thrown as an ExecResult.
    virtual void send(const ByteVector& frame) = 0;
    // Receives one answer and hands it to the command's parseFrame.
    virtual void receive(Icmd::State state, Icmd& command) = 0;
    // Before the first exchange: validation, the deadline (0 ms: none), the link check.
    virtual void begin(Icmd& command, int milliseconds) = 0;
    // Throws the time-out result once the deadline has passed.
    virtual void checkTimeout() = 0;
    // When a cancel was asked for: the command's cancel exchange, then the cancel result.
    virtual void handleCancel(Icmd& command) = 0;
    // What the link needs around a request frame; changes the frame in place.
    virtual ByteVector& padFrame(ByteVector& frame) = 0;

    // One command. ExecResult faults come back as they were thrown; an ArgException as kind 5
    // with the argument's name; another ComLibException as kind 5 with its code (a faulty
    // T-frame answer's stage); anything else as kind 5 with 9999.
    ExecResult execute(Icmd& command);

    // One deadline covers a whole command with all its polling exchanges.
    static constexpr int kCommandDeadlineMs = 5000;
};

}  // namespace norvaq::com
