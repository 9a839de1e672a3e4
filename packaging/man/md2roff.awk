# Turns a manual page written in a small Markdown dialect into roff (man macros).
#   awk -v version=0.1.0 -v date=2026-12-18 -f md2roff.awk vork.1.md > vork.1
# The dialect, one construct per line:
#   # name(section) -- summary      the title line, first in the file
#   ## HEADING / ### Sub heading     a section / a subsection
#   term                             a line followed by ": text" is a tagged item
#   : text                           its description; more lines of text may follow
#   - text                           a bulleted item
#       text (4 spaces)              an example, shown as written
#   a blank line                     ends a paragraph
# In text: `code` and **bold** are bold, *word* is italic.

function escape(s) {
    gsub(/\\/, "\\e", s)
    return s
}

# Bold and italic spans; inside code spans every "-" is a real minus (options).
function inline(s,    out, pre, body) {
    s = escape(s)
    out = ""
    while (match(s, /`[^`]+`/)) {
        pre = substr(s, 1, RSTART - 1)
        body = substr(s, RSTART + 1, RLENGTH - 2)
        gsub(/-/, "\\-", body)
        out = out pre "\\fB" body "\\fR"
        s = substr(s, RSTART + RLENGTH)
    }
    s = out s
    while (match(s, /\*\*[^*]+\*\*/)) s = substr(s, 1, RSTART - 1) "\\fB" substr(s, RSTART + 2, RLENGTH - 4) "\\fR" substr(s, RSTART + RLENGTH)
    while (match(s, /\*[^* ][^*]*\*/)) s = substr(s, 1, RSTART - 1) "\\fI" substr(s, RSTART + 1, RLENGTH - 2) "\\fR" substr(s, RSTART + RLENGTH)
    return s
}

# A text line must not begin with a control character.
function emit(s) {
    if (s ~ /^[.']/) s = "\\&" s
    print s
}

function flush_term() {
    if (pending != "") {
        print ".PP"
        emit(inline(pending))
        pending = ""
    }
}

function end_example() {
    if (example) {
        print ".fi"
        print ".RE"
        example = 0
    }
}

BEGIN { pending = ""; example = 0; paragraph = 1 }

NR == 1 {
    if (!match($0, /^# [^ (]+\([0-9]+\) -- /)) {
        print "md2roff: line 1 must read '# name(section) -- summary'" > "/dev/stderr"
        exit 1
    }
    head = substr($0, 3)
    name = substr(head, 1, index(head, "(") - 1)
    section = substr(head, index(head, "(") + 1)
    section = substr(section, 1, index(section, ")") - 1)
    summary = substr(head, index(head, " -- ") + 4)
    printf ".TH %s %s %s \"%s %s\" \"%s manual\"\n", toupper(name), section, date, name, version, name
    print ".SH NAME"
    emit(escape(name) " \\- " escape(summary))
    next
}

/^    / && pending == "" {
    if (!example) {
        print ".PP"
        print ".RS 4"
        print ".nf"
        example = 1
    }
    line = escape(substr($0, 5))
    gsub(/-/, "\\-", line)
    emit(line)
    next
}

{ end_example() }

/^$/ { flush_term(); paragraph = 1; next }

/^## / { flush_term(); print ".SH " toupper(substr($0, 4)); paragraph = 0; next }

/^### / { flush_term(); print ".SS " substr($0, 5); paragraph = 0; next }

/^: / {
    if (pending == "") {
        print "md2roff: line " NR ": a description without its term" > "/dev/stderr"
        exit 1
    }
    print ".TP"
    emit(inline(pending))
    emit(inline(substr($0, 3)))
    pending = ""
    paragraph = 0
    next
}

/^- / { flush_term(); print ".IP \\(bu 2"; emit(inline(substr($0, 3))); paragraph = 0; next }

{
    # A line after a blank one may be the term of a tagged item: decided by the next line.
    if (paragraph) {
        flush_term()
        pending = $0
        paragraph = 0
        next
    }
    flush_term()
    emit(inline($0))
}

END { flush_term(); end_example() }
