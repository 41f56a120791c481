// The SQLite library itself: here its names are its functions, not the entries of the table.
#define SQLITE_CORE 1
#include "modules/sqlite/sqlite_module.h"

#include <QtGlobal>

namespace {

sqlite3_api_routines makeApi()
{
    sqlite3_api_routines api{};
    api.bind_blob = sqlite3_bind_blob;
    api.bind_double = sqlite3_bind_double;
    api.bind_int = sqlite3_bind_int;
    api.bind_int64 = sqlite3_bind_int64;
    api.bind_null = sqlite3_bind_null;
    api.bind_pointer = sqlite3_bind_pointer;
    api.bind_text = sqlite3_bind_text;
    api.busy_timeout = sqlite3_busy_timeout;
    api.changes = sqlite3_changes;
    api.clear_bindings = sqlite3_clear_bindings;
    api.close_v2 = sqlite3_close_v2;
    api.column_blob = sqlite3_column_blob;
    api.column_bytes = sqlite3_column_bytes;
    api.column_count = sqlite3_column_count;
    api.column_double = sqlite3_column_double;
    api.column_int64 = sqlite3_column_int64;
    api.column_name = sqlite3_column_name;
    api.column_text = sqlite3_column_text;
    api.column_type = sqlite3_column_type;
    api.errmsg = sqlite3_errmsg;
    api.errstr = sqlite3_errstr;
    api.exec = sqlite3_exec;
    api.extended_result_codes = sqlite3_extended_result_codes;
    api.finalize = sqlite3_finalize;
    api.free = sqlite3_free;
    api.open_v2 = sqlite3_open_v2;
    api.prepare_v2 = sqlite3_prepare_v2;
    api.prepare_v3 = sqlite3_prepare_v3;
    api.progress_handler = sqlite3_progress_handler;
    api.reset = sqlite3_reset;
    api.result_double = sqlite3_result_double;
    api.result_error = sqlite3_result_error;
    api.result_error_code = sqlite3_result_error_code;
    api.sql = sqlite3_sql;
    api.step = sqlite3_step;
    api.total_changes64 = sqlite3_total_changes64;
    api.value_pointer = sqlite3_value_pointer;
    return api;
}

} // namespace

extern "C" Q_DECL_EXPORT const sqlite3_api_routines* kelvoraSqliteApi()
{
    // Before the library's first use: no count of memory in use, which would take one lock shared by
    // every connection at each allocation (the indexes made aside on a pool thread would hold up the
    // worker's searches). Refused, harmlessly, when the library is already in use.
    static const int unused = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(unused);
    static const sqlite3_api_routines api = makeApi();
    return &api;
}
