// The regular-expression engine: a two-pass compiler into a node program of
// three-byte node headers (opcode, 15-bit offset to the next node high byte
// first) and a recursive backtracking matcher over it.
#include "kernel/expr/strings/regex_engine.h"

#include <cstddef>
#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/output/text/disp.h"
#include "platform/stack_room.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

// Opcodes of the node program.
enum : unsigned char {
    END = 0,
    BOL = 1,
    EOL = 2,
    ANY = 3,
    ANYOF = 4,
    ANYBUT = 5,
    BRANCH = 6,
    BACK = 7,
    EXACTLY = 8,
    NOTHING = 9,
    STAR = 10,
    PLUS = 11,
    OPEN = 20,   // OPEN + n, n = 1..9
    CLOSE = 30,  // CLOSE + n
};

// Flags the parser passes up: the piece can not match the empty string, it
// is a single-byte node, it starts with "*" or "+".
enum { WORST = 0, HASWIDTH = 1, SIMPLE = 2, SPSTART = 4 };

// The matcher gives up below this many nested node calls, so that a long
// subject under a looping group can not exhaust the thread's stack. Giving
// up is an error of the match ("match too complex"), not a no-match: the
// subject may well match.
constexpr int MATCH_DEPTH_MAX = 20000;
// The same after this many node calls in one regex_exec, so that a pattern
// whose alternatives can split a subject in exponentially many ways
// ("((.)(b)?)*c" on a run of b) ends instead of hanging the command.
constexpr long MATCH_STEPS_MAX = 50000000;

const char META[] = "^$.[()|?+*\\";

inline bool is_mult(char c) { return c == '*' || c == '+' || c == '?'; }
inline unsigned char op_of(const char *p) { return static_cast<unsigned char>(*p); }
inline int next_off(const char *p)
{
    return ((static_cast<unsigned char>(p[1]) & 0x7f) << 8) | static_cast<unsigned char>(p[2]);
}
inline char *operand(char *p) { return p + 3; }
inline const char *operand(const char *p) { return p + 3; }

void regex_error(const char *message)
{
    interp.output_level = LEVEL_ERROR;
    disp_text("regexp: ");
    disp_text(message);
    disp_newline();
}

const char *node_next(const char *p)
{
    int off = next_off(p);
    if (off == 0)
        return nullptr;
    return op_of(p) == BACK ? p - off : p + off;
}

// ---- compiler ---------------------------------------------------------------

struct compiler {
    const char *parse;   // next pattern byte
    int npar;            // next subexpression number
    char *code;          // emission point (second pass)
    long size;           // program bytes counted (first pass)
    bool emit;           // second pass
    char dummy;          // the node the first pass hands out
};

char *fail(const char *message)
{
    regex_error(message);
    return nullptr;
}

char *reg(compiler &c, int paren, int *flagp);

char *regnode(compiler &c, unsigned char op)
{
    if (!c.emit) {
        c.size += 3;
        return &c.dummy;
    }
    char *ret = c.code;
    *c.code++ = static_cast<char>(op);
    *c.code++ = 0;
    *c.code++ = 0;
    return ret;
}

void regc(compiler &c, char b)
{
    if (!c.emit)
        c.size++;
    else
        *c.code++ = b;
}

// Moves the operand at opnd up by one node header and puts a node there.
void reginsert(compiler &c, unsigned char op, char *opnd)
{
    if (!c.emit) {
        c.size += 3;
        return;
    }
    char *src = c.code;
    c.code += 3;
    char *dst = c.code;
    while (src > opnd)
        *--dst = *--src;
    opnd[0] = static_cast<char>(op);
    opnd[1] = 0;
    opnd[2] = 0;
}

// Sets the next pointer of the last node of the chain that starts at p.
void regtail(compiler &c, char *p, const char *val)
{
    if (p == &c.dummy)
        return;
    char *scan = p;
    for (;;) {
        const char *t = node_next(scan);
        if (t == nullptr)
            break;
        scan = const_cast<char *>(t);
    }
    long off = op_of(scan) == BACK ? scan - val : val - scan;
    scan[1] = static_cast<char>((off >> 8) & 0x7f);
    scan[2] = static_cast<char>(off & 0xff);
}

// regtail on the operand of a BRANCH; nothing for other nodes.
void regoptail(compiler &c, char *p, const char *val)
{
    if (p == nullptr || p == &c.dummy || op_of(p) != BRANCH)
        return;
    regtail(c, operand(p), val);
}

char *regatom(compiler &c, int *flagp)
{
    *flagp = WORST;
    char *ret = nullptr;
    switch (*c.parse++) {
    case '^':
        ret = regnode(c, BOL);
        break;
    case '$':
        ret = regnode(c, EOL);
        break;
    case '.':
        ret = regnode(c, ANY);
        *flagp |= HASWIDTH | SIMPLE;
        break;
    case '[': {
        if (*c.parse == '^') {
            ret = regnode(c, ANYBUT);
            c.parse++;
        } else {
            ret = regnode(c, ANYOF);
        }
        if (*c.parse == ']' || *c.parse == '-')
            regc(c, *c.parse++);
        while (*c.parse != '\0' && *c.parse != ']') {
            if (*c.parse == '-') {
                c.parse++;
                if (*c.parse == ']' || *c.parse == '\0') {
                    regc(c, '-');
                } else {
                    // The range's first byte is already in the set.
                    int from = static_cast<unsigned char>(c.parse[-2]) + 1;
                    int to = static_cast<unsigned char>(*c.parse);
                    if (from > to + 1)
                        return fail("invalid [] range");
                    for (; from <= to; from++)
                        regc(c, static_cast<char>(from));
                    c.parse++;
                }
            } else {
                regc(c, *c.parse++);
            }
        }
        regc(c, '\0');
        if (*c.parse != ']')
            return fail("unmatched []");
        c.parse++;
        *flagp |= HASWIDTH | SIMPLE;
        break;
    }
    case '(': {
        int flags;
        ret = reg(c, 1, &flags);
        if (ret == nullptr)
            return nullptr;
        *flagp |= flags & (HASWIDTH | SPSTART);
        break;
    }
    case '\0':
    case '|':
    case ')':
        return fail("internal error: \\0|) unexpected");
    case '?':
    case '+':
    case '*':
        return fail("?+* follows nothing");
    case '\\':
        if (*c.parse == '\0')
            return fail("trailing \\");
        ret = regnode(c, EXACTLY);
        regc(c, *c.parse++);
        regc(c, '\0');
        *flagp |= HASWIDTH | SIMPLE;
        break;
    default: {
        c.parse--;
        size_t len = std::strcspn(c.parse, META);
        if (len == 0)
            return fail("internal error: strcspn 0");
        // The operator after a run applies to its last byte alone.
        char ender = c.parse[len];
        if (len > 1 && is_mult(ender))
            len--;
        *flagp |= HASWIDTH;
        if (len == 1)
            *flagp |= SIMPLE;
        ret = regnode(c, EXACTLY);
        for (; len > 0; len--)
            regc(c, *c.parse++);
        regc(c, '\0');
        break;
    }
    }
    return ret;
}

char *regpiece(compiler &c, int *flagp)
{
    int flags;
    char *ret = regatom(c, &flags);
    if (ret == nullptr)
        return nullptr;
    char op = *c.parse;
    if (!is_mult(op)) {
        *flagp = flags;
        return ret;
    }
    if (!(flags & HASWIDTH) && op != '?')
        return fail("*+ operand could be empty");
    *flagp = op != '+' ? (WORST | SPSTART) : (WORST | HASWIDTH);

    if (op == '*' && (flags & SIMPLE)) {
        reginsert(c, STAR, ret);
    } else if (op == '*') {
        // x* becomes (x BACK | NOTHING): a loop back to the branch.
        reginsert(c, BRANCH, ret);
        regoptail(c, ret, regnode(c, BACK));
        regoptail(c, ret, ret);
        regtail(c, ret, regnode(c, BRANCH));
        regtail(c, ret, regnode(c, NOTHING));
    } else if (op == '+' && (flags & SIMPLE)) {
        reginsert(c, PLUS, ret);
    } else if (op == '+') {
        // x+ becomes x (BACK to x | NOTHING).
        char *next = regnode(c, BRANCH);
        regtail(c, ret, next);
        regtail(c, regnode(c, BACK), ret);
        regtail(c, next, regnode(c, BRANCH));
        regtail(c, ret, regnode(c, NOTHING));
    } else {
        // x? becomes (x | NOTHING).
        reginsert(c, BRANCH, ret);
        regtail(c, ret, regnode(c, BRANCH));
        char *next = regnode(c, NOTHING);
        regtail(c, ret, next);
        regoptail(c, ret, next);
    }
    c.parse++;
    if (is_mult(*c.parse))
        return fail("nested *?+");
    return ret;
}

char *regbranch(compiler &c, int *flagp)
{
    *flagp = WORST;
    char *ret = regnode(c, BRANCH);
    char *chain = nullptr;
    while (*c.parse != '\0' && *c.parse != '|' && *c.parse != ')') {
        int flags;
        char *latest = regpiece(c, &flags);
        if (latest == nullptr)
            return nullptr;
        *flagp |= flags & HASWIDTH;
        if (chain == nullptr)
            *flagp |= flags & SPSTART;
        else
            regtail(c, chain, latest);
        chain = latest;
    }
    if (chain == nullptr)
        regnode(c, NOTHING);
    return ret;
}

char *reg(compiler &c, int paren, int *flagp)
{
    *flagp = HASWIDTH;
    char *ret = nullptr;
    int parno = 0;
    if (paren) {
        if (c.npar >= REGEX_NSUBEXP)
            return fail("too many ()");
        parno = c.npar++;
        ret = regnode(c, static_cast<unsigned char>(OPEN + parno));
    }
    int flags;
    char *br = regbranch(c, &flags);
    if (br == nullptr)
        return nullptr;
    if (ret != nullptr)
        regtail(c, ret, br);
    else
        ret = br;
    if (!(flags & HASWIDTH))
        *flagp &= ~HASWIDTH;
    *flagp |= flags & SPSTART;
    while (*c.parse == '|') {
        c.parse++;
        br = regbranch(c, &flags);
        if (br == nullptr)
            return nullptr;
        regtail(c, ret, br);
        if (!(flags & HASWIDTH))
            *flagp &= ~HASWIDTH;
        *flagp |= flags & SPSTART;
    }
    char *ender = regnode(c, static_cast<unsigned char>(paren ? CLOSE + parno : END));
    regtail(c, ret, ender);
    for (char *b = ret; b != nullptr && b != &c.dummy; b = const_cast<char *>(node_next(b)))
        regoptail(c, b, ender);
    if (paren) {
        if (*c.parse != ')')
            return fail("unterminated ()");
        c.parse++;
    } else if (*c.parse != '\0') {
        if (*c.parse == ')')
            return fail("unmatched ()");
        return fail("internal error: junk on end");
    }
    return ret;
}

// ---- matcher ----------------------------------------------------------------

struct matcher {
    const char *input;  // the byte being matched
    const char *bol;    // start of the subject
    regex_prog *prog;
    int depth;
    long steps;         // node calls so far in this regex_exec
    bool failed;        // an error was printed, or the depth or step bound was passed
};

int match_error(matcher &m, const char *message)
{
    if (!m.failed)
        regex_error(message);
    m.failed = true;
    return 0;
}

// Bytes from the input on that the single-byte node p accepts; the input
// moves past them.
int regrepeat(matcher &m, const char *p)
{
    int count = 0;
    const char *scan = m.input;
    const char *opnd = operand(p);
    switch (op_of(p)) {
    case ANY:
        count = static_cast<int>(std::strlen(scan));
        scan += count;
        break;
    case EXACTLY:
        while (*opnd == *scan) {
            count++;
            scan++;
        }
        break;
    case ANYOF:
        while (*scan != '\0' && std::strchr(opnd, *scan) != nullptr) {
            count++;
            scan++;
        }
        break;
    case ANYBUT:
        while (*scan != '\0' && std::strchr(opnd, *scan) == nullptr) {
            count++;
            scan++;
        }
        break;
    default:
        match_error(m, "internal error: bad call of regrepeat");
        count = 0;
        break;
    }
    m.input = scan;
    return count;
}

struct depth_guard {
    int &d;
    explicit depth_guard(int &x) : d(x) { ++d; }
    ~depth_guard() { --d; }
};

int regmatch(matcher &m, const char *prog_node)
{
    depth_guard guard(m.depth);
    // The stack's room is checked every 64 levels: a small stack limit or
    // larger frames end the match (no match) before the depth bound does.
    if (m.depth > MATCH_DEPTH_MAX || ++m.steps > MATCH_STEPS_MAX || ((m.depth & 63) == 0 && plat_stack_low()))
        return match_error(m, "match too complex");
    const char *scan = prog_node;
    while (scan != nullptr) {
        if (m.failed)
            return 0;
        const char *next = node_next(scan);
        unsigned char op = op_of(scan);
        switch (op) {
        case BOL:
            if (m.input != m.bol)
                return 0;
            break;
        case EOL:
            if (*m.input != '\0')
                return 0;
            break;
        case ANY:
            if (*m.input == '\0')
                return 0;
            m.input++;
            break;
        case EXACTLY: {
            const char *opnd = operand(scan);
            if (*opnd != *m.input)
                return 0;
            size_t len = std::strlen(opnd);
            if (len > 1 && std::strncmp(opnd, m.input, len) != 0)
                return 0;
            m.input += len;
            break;
        }
        case ANYOF:
            if (*m.input == '\0' || std::strchr(operand(scan), *m.input) == nullptr)
                return 0;
            m.input++;
            break;
        case ANYBUT:
            if (*m.input == '\0' || std::strchr(operand(scan), *m.input) != nullptr)
                return 0;
            m.input++;
            break;
        case NOTHING:
        case BACK:
            break;
        case BRANCH:
            if (next == nullptr || op_of(next) != BRANCH) {
                next = operand(scan);  // one alternative: no choice to make
            } else {
                do {
                    const char *save = m.input;
                    if (regmatch(m, operand(scan)))
                        return 1;
                    if (m.failed)
                        return 0;
                    m.input = save;
                    scan = node_next(scan);
                } while (scan != nullptr && op_of(scan) == BRANCH);
                return 0;
            }
            break;
        case STAR:
        case PLUS: {
            // Take the longest run, then give back one byte at a time; a
            // literal after the loop is tried only where its byte stands.
            char nextch = next != nullptr && op_of(next) == EXACTLY ? *operand(next) : '\0';
            int min = op == STAR ? 0 : 1;
            const char *save = m.input;
            int no = regrepeat(m, operand(scan));
            if (m.failed)
                return 0;
            while (no >= min) {
                if (nextch == '\0' || *m.input == nextch) {
                    if (regmatch(m, next))
                        return 1;
                    if (m.failed)
                        return 0;
                }
                no--;
                m.input = save + no;
            }
            return 0;
        }
        case END:
            return 1;
        default:
            if (op > OPEN && op < OPEN + REGEX_NSUBEXP) {
                int no = op - OPEN;
                const char *save = m.input;
                if (!regmatch(m, next))
                    return 0;
                // Set on the way back, so the last iteration of a loop wins.
                if (m.prog->startp[no] == nullptr)
                    m.prog->startp[no] = save;
                return 1;
            }
            if (op > CLOSE && op < CLOSE + REGEX_NSUBEXP) {
                int no = op - CLOSE;
                const char *save = m.input;
                if (!regmatch(m, next))
                    return 0;
                if (m.prog->endp[no] == nullptr)
                    m.prog->endp[no] = save;
                return 1;
            }
            return match_error(m, "regexp corruption");
        }
        scan = next;
    }
    return match_error(m, "corrupted pointers");
}

void clear_pairs(regex_prog *prog)
{
    for (int i = 0; i < REGEX_NSUBEXP; i++) {
        prog->startp[i] = nullptr;
        prog->endp[i] = nullptr;
    }
}

int regtry(matcher &m, const char *at)
{
    m.input = at;
    clear_pairs(m.prog);
    if (regmatch(m, m.prog->program + 1)) {
        m.prog->startp[0] = at;
        m.prog->endp[0] = m.input;
        return 1;
    }
    clear_pairs(m.prog);
    return 0;
}

}  // namespace

regex_prog *regex_compile(const char *pattern)
{
    if (pattern == nullptr) {
        fail("NULL argument to krregcomp");
        return nullptr;
    }

    compiler c{};
    int flags;
    // First pass: check the syntax and count the program's size.
    c.parse = pattern;
    c.npar = 1;
    c.emit = false;
    regc(c, static_cast<char>(REGEX_MAGIC));
    if (reg(c, 0, &flags) == nullptr)
        return nullptr;
    if (c.size >= REGEX_PROGRAM_MAX) {
        fail("regexp too big");
        return nullptr;
    }

    auto *r = static_cast<regex_prog *>(mem_alloc(offsetof(regex_prog, program) + static_cast<size_t>(c.size)));
    if (r == nullptr) {
        fail("out of space");
        return nullptr;
    }

    // Second pass: emit.
    c.parse = pattern;
    c.npar = 1;
    c.emit = true;
    c.code = r->program;
    regc(c, static_cast<char>(REGEX_MAGIC));
    if (reg(c, 0, &flags) == nullptr) {
        mem_free(r);
        return nullptr;
    }

    clear_pairs(r);
    r->regstart = '\0';
    r->reganch = 0;
    r->regmust = nullptr;
    r->regmlen = 0;
    const char *scan = r->program + 1;  // the first BRANCH
    const char *after = node_next(scan);
    if (after != nullptr && op_of(after) == END) {
        // One top-level branch: look at how it starts.
        scan = operand(scan);
        if (op_of(scan) == EXACTLY)
            r->regstart = *operand(scan);
        else if (op_of(scan) == BOL)
            r->reganch = 1;
        // A branch that starts with a loop is expensive to try at every
        // position: the longest literal run it must contain rules most out.
        if (flags & SPSTART) {
            const char *longest = nullptr;
            size_t len = 0;
            for (; scan != nullptr; scan = node_next(scan)) {
                if (op_of(scan) == EXACTLY && std::strlen(operand(scan)) >= len) {
                    longest = operand(scan);
                    len = std::strlen(operand(scan));
                }
            }
            r->regmust = longest;
            r->regmlen = static_cast<int32_t>(len);
        }
    }
    return r;
}

int regex_exec(regex_prog *prog, const char *subject)
{
    if (prog == nullptr || subject == nullptr) {
        regex_error("NULL argument to krregexec");
        return 0;
    }
    if (static_cast<unsigned char>(prog->program[0]) != REGEX_MAGIC) {
        regex_error("corrupted regexp");
        return 0;
    }
    clear_pairs(prog);
    if (prog->regmust != nullptr && std::strstr(subject, prog->regmust) == nullptr)
        return 0;

    matcher m{};
    m.bol = subject;
    m.prog = prog;
    if (prog->reganch)
        return regtry(m, subject);
    const char *s = subject;
    if (prog->regstart != '\0') {
        while ((s = std::strchr(s, prog->regstart)) != nullptr) {
            if (regtry(m, s))
                return 1;
            if (m.failed)
                return 0;
            s++;
        }
        return 0;
    }
    do {
        if (regtry(m, s))
            return 1;
        if (m.failed)
            return 0;
    } while (*s++ != '\0');
    return 0;
}
