// Column buffer records and the column table.
#include "kernel/data/odbc/odbc_columns.h"

#include <new>

bool odbc_column_table_new(std::vector<odbc_record_ptr> *table)
{
    try {
        table->clear();
        // The extra slot lets column numbers from 1 serve as indexes; slot 0 stays unused. After
        // clear() all slots are null.
        table->resize(ODBC_COLUMNS_MAX + 1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

odbc_record_ptr odbc_int_buffer_new(int column, SQLSMALLINT c_type)
{
    // Failure to get memory is returned as a null record, not thrown.
    odbc_record_ptr r(new (std::nothrow) odbc_column_buffer);
    if (!r) return r;
    r->kind = ODBC_KIND_INT;
    r->column = column;
    r->c_type = c_type;
    return r;
}

odbc_record_ptr odbc_text_buffer_new(int column, SQLSMALLINT c_type, size_t length, bool ansi)
{
    odbc_record_ptr r(new (std::nothrow) odbc_column_buffer);
    if (!r) return r;
    r->kind = ODBC_KIND_TEXT;
    r->column = column;
    r->c_type = c_type;
    if (length < 1) length = 1;
    try {
        // Wide text takes two bytes per character, so a length of 10 gives 20 bytes.
        r->data.assign(ansi ? length : 2 * length, '\0');
    } catch (const std::bad_alloc &) {
        r.reset();
    }
    return r;
}

// Closes the gaps in place and keeps the order: with slots 1, 3 and 4 filled the records move to
// 1, 2 and 3, and 3 is returned. The table keeps its size, and the column number inside a record
// does not change.
int odbc_column_table_compact(std::vector<odbc_record_ptr> *table)
{
    size_t to = 1;
    for (size_t from = 1; from < table->size(); ++from) {
        if (!(*table)[from]) continue;
        if (from != to) (*table)[to] = std::move((*table)[from]);
        ++to;
    }
    return static_cast<int>(to - 1);
}
