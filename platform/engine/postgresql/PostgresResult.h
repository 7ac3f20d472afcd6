#pragma once
// The one owner of a libpq result (PGresult): cleared when it goes out of scope, moved and never
// copied, so that no result is freed twice or left behind whatever path an answer takes. Empty
// where no answer came.

struct pg_result;

class PostgresResult {
public:
    PostgresResult() = default;
    // Takes `result`, as libpq handed it over (null: no answer).
    explicit PostgresResult(pg_result* result) : m_result(result) {}
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept;
    PostgresResult& operator=(PostgresResult&& other) noexcept;
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;

    pg_result* get() const { return m_result; }
    explicit operator bool() const { return m_result != nullptr; }
    // Clears what it holds and takes `result` in its place.
    void reset(pg_result* result = nullptr);

private:
    pg_result* m_result = nullptr;
};
