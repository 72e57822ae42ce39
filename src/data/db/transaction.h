#pragma once

#include "data/db/sqlite.h"

#include <exception>
#include <type_traits>
#include <utility>

namespace vildo::db {

// Nested transactions on one connection: BEGIN IMMEDIATE at the outermost level, SAVEPOINT sp_N inside.
// A failure undoes exactly its own level and propagates unchanged.
//
// The engine may drop the whole transaction on its own (a full disk, an I/O error, a trigger's
// RAISE(ROLLBACK)). The stack asks the engine whether a transaction is still open instead of trusting
// its own count, so cleaning up never throws and never hides the first error. When the transaction is
// gone below an outer level, a fresh one is opened at once, so an outer step that caught the failure
// and went on keeps writing inside a transaction; that transaction is rolled back at the outermost
// level, which fails with the first error. Nothing is ever written half outside a transaction.
class TransactionStack
{
public:
    int depth() const { return m_depth; }

    template <typename Action> auto run(Connection& db, Action&& action) -> std::invoke_result_t<Action>;

private:
    void begin(Connection& db, int depth);
    void commit(Connection& db, int depth);
    void rollback(Connection& db, int depth) noexcept;

    int m_depth = 0;
    // The first error after which the engine had dropped the transaction; rethrown at every commit
    // until the outermost level has rolled back.
    std::exception_ptr m_lost;
};

template <typename Action>
auto TransactionStack::run(Connection& db, Action&& action) -> std::invoke_result_t<Action>
{
    const int depth = m_depth;
    begin(db, depth);
    m_depth = depth + 1;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Action>>) {
            std::forward<Action>(action)();
            commit(db, depth);
            m_depth = depth;
        } else {
            auto result = std::forward<Action>(action)();
            commit(db, depth);
            m_depth = depth;
            return result;
        }
    } catch (...) {
        m_depth = depth;
        rollback(db, depth);
        throw;
    }
}

} // namespace vildo::db
