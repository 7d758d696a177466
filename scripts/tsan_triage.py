#!/usr/bin/env python3
"""Sorts ThreadSanitizer reports of test logs into ours and theirs.

A report is ours when the top frame of one of its accesses (past the
allocator and inline library code from headers) lies in this repository's
src/ or tests/, unless the object was made on one thread and reached the
event loop through Qt's event queue (a queued call or posted event), whose
lock TSan cannot see inside uninstrumented Qt, or the other side is a strip
of a QImage that Qt's image thread pool painted or converted for the caller
(which waited for it on a futex TSan cannot see), or the access is a reference
count of Qt's shared data (QString, QByteArray, QImage) whose other side is
an atomic inside uninstrumented Qt. Reports whose racing frames are all inside
uninstrumented libraries (Qt, GraphicsMagick, OpenMP) and name our code only
further down, as a caller, are counted by kind and library.

    scripts/tsan_triage.py LOG...
"""
import collections
import re
import sys

ALLOC = re.compile(r"\b(operator new|operator delete|malloc|calloc|realloc|free|memcpy|memmove|memset)\b")
# libc functions that TSan intercepts: the caller's library is the one that counts.
INTERCEPTED = re.compile(r"^#?\d*\s*(write|read|close|eventfd|strlen|strdup|pthread_\w+)\b")
FRAME = re.compile(r"^\s+#(\d+) (.*)$")


def accesses(report):
    """The frames of each access block of a report (current and previous)."""
    blocks, current = [], None
    for line in report.splitlines():
        if re.match(r"^  \S", line):
            current = []
            blocks.append((line.strip(), current))
        elif current is not None and FRAME.match(line):
            current.append(FRAME.match(line).group(2))
        elif not line.strip():
            current = None
    return [(h, f) for h, f in blocks if f and re.search(r"\b(read|write)\b", h, re.I)]


def racing_frame(frames, root):
    """The first frame that is neither the allocator nor inline library code."""
    for f in frames:
        where = f.split(" (")[0]
        if (ALLOC.search(where) or INTERCEPTED.match(where)) and root not in f:
            continue
        if " /usr/include/" in f or "/include/c++/" in f:
            continue
        return f
    return frames[0] if frames else ""


def handed_over(acc, root):
    """An object made on one thread and read on the event loop after Qt's
    event queue passed it on (a queued call or a posted event): the queue's
    lock lives in uninstrumented Qt, so the order is invisible to TSan."""
    if len(acc) < 2:
        return False
    (_, now), (_, before) = acc[0], acc[1]
    made = before and re.search(r"\boperator new\b|\bmalloc\b", before[0])
    delivered = any(re.search(r"QObject::event|EventFilters|notify_helper|QFunctorSlotObject|QSlotObject", f)
                    for f in now[:6])
    return bool(made and delivered)


def pooled_image_strips(report, acc, root):
    """Pixels of a QImage that Qt's own thread pool worked on for the caller.
    The raster paint engine and the image conversions split a large image into
    strips for the pool's threads ('Thread (pooled)') and return only after the
    last one is done, waiting on a QSemaphore: a futex inside uninstrumented Qt
    that TSan cannot see. So a report on a QImage's pixel block (allocated by
    QImageData::create) whose every other side runs inside libQt6Gui on a pooled
    thread is that wait, not two threads sharing the image: the painter or the
    conversion had returned before our code touched the pixels again."""
    if not re.search(r"Location is heap block[^\n]*\n\s+#0 malloc[^\n]*\n\s+#1 QImageData::create", report):
        return False
    pooled = set(re.findall(r"Thread (T\d+) 'Thread \(pooled\)'", report))
    others = 0
    for head, frames in acc:
        top = racing_frame(frames, root)
        if ours(top, root):
            continue
        thread = re.search(r"by thread (T\d+)", head)
        if not (thread and thread.group(1) in pooled and library(top) == "libQt6Gui.so.6"):
            return False
        others += 1
    return others > 0


def ours(frame, root):
    # Frames name files as the compiler saw them: a build folder beside the
    # sources writes them "build-tsan/../src/...".
    frame = re.sub(r"/[^/ ]+/\.\./", "/", frame)
    return root + "/src/" in frame or root + "/tests/" in frame


def library(frame):
    m = re.search(r"\((?:/[^)]*/)?([^/()+]+)\+0x", frame)
    return m.group(1) if m else "?"


def main():
    root = sys.argv[1] if sys.argv[1:] and sys.argv[1].startswith("--root=") else None
    logs = [a for a in sys.argv[1:] if not a.startswith("--root=")]
    root = root[len("--root="):] if root else __file__.rsplit("/scripts/", 1)[0]
    mine, theirs = [], collections.Counter()
    for log in logs:
        text = open(log, errors="replace").read()
        for report in text.split("WARNING: ThreadSanitizer: ")[1:]:
            report = report.split("SUMMARY: ThreadSanitizer")[0]
            kind = re.sub(r" \(pid=\d+\)", "", report.splitlines()[0])
            acc = accesses(report)
            tops = [racing_frame(f, root) for _, f in acc]
            refcount = any(any(re.search(r"QAtomicOps|QBasicAtomic", x) for x in f[:3]) for _, f in acc)
            if any(ours(t, root) for t in tops) and refcount:
                theirs[(kind, "Qt's reference counts of shared data (atomics of uninstrumented Qt)")] += 1
            elif any(ours(t, root) for t in tops) and handed_over(acc, root):
                theirs[(kind, "Qt's event queue (hand-over to the event loop)")] += 1
            elif any(ours(t, root) for t in tops) and pooled_image_strips(report, acc, root):
                theirs[(kind, "Qt's image thread pool (strips of a QImage the caller waited for)")] += 1
            elif any(ours(t, root) for t in tops):
                mine.append((log, kind, report))
            else:
                theirs[(kind, " / ".join(sorted({library(t) for t in tops})) or "?")] += 1
    for log, kind, report in mine:
        print(f"== OURS in {log}: {kind}\n{report}")
    print(f"{len(mine)} report(s) with a racing frame in our code")
    for (kind, libs), n in theirs.most_common():
        print(f"{n:5d}  {kind} inside {libs}")
    return 1 if mine else 0


if __name__ == "__main__":
    sys.exit(main())
