// Services the extended macro functions read from other subsystems.
#include "kernel/interp/macro_ext_seams.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/dsa_store.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/varname.h"
#include "kernel/output/disp.h"

const char *storage_type_name(storage_type t)
{
    static char buf[16];
    switch (t) {
    case ST_DOUBLE: case ST_OLD_DOUBLE: return "double";
    case ST_FLOAT: case ST_OLD_FLOAT: return "float";
    case ST_LONG: case ST_OLD_LONG: return "long";
    case ST_INT: case ST_OLD_INT: return "int";
    case ST_BYTE: case ST_OLD_BYTE: return "byte";
    case ST_STRL: case ST_FILEPOS: return "strL";  // the file-position code holds strL keys
    default:
        std::snprintf(buf, sizeof buf, "str%d", static_cast<int>(t));
        return buf;
    }
}

// ---- sersets and the dataset label ---------------------------------------------

int serset_query_points(parse_ctx *, char *out)
{
    // No serset exists without the graph subsystem.
    out[0] = '\0';
    return err_not_found("serset");
}

const char *data_label_get() { return interp.data_label; }
