#pragma once
// One run at a time on a record: a lock in the host database, held by the host's session while
// an operation sends the record somewhere, so that another workstation pressing the same action
// is told at once instead of sending it a second time. The lock belongs to the session, not to a
// transaction, because the operations that take it commit several times while they run.

#include "host/core/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenta {

// What is locked. The kind keeps the numbers of different records apart: it fills the top 16
// bits of the key, the record's number the other 48.
enum class LockKind : std::uint16_t {
    Romaneio = 0x5A01,       // a load manifest, by its number
    Pedido = 0x5A02,         // an order
    Cliente = 0x5A03,        // a customer, by its code
    TipoCliente = 0x5A04,    // a customer type
    Produto = 0x5A05,        // a product, by its sequential number
    Veiculo = 0x5A06,        // a vehicle (equipment code)
    TipoVeiculo = 0x5A07,    // a fleet type
    Transportadora = 0x5A08, // a carrier (vehicle owner)
    BuscaRotas = 0x5A09,     // the route-retrieval window of a company, by the company's code
};

std::int64_t recordLockKey(LockKind kind, double number);

// The session that holds a lock, as the database tells it.
struct LockHolder {
    long long pid = 0;       // the server process of that session
    std::string user;        // the login user
    std::string application; // the program and workstation its host gave at login
    std::string address;     // the client's network address; empty on a local socket
};

// "usuário X, estação Y, sessão N" (the workstation only when the session names one).
std::string describeHolder(const LockHolder& holder);

// "Atenção, <what> está em uso por outra estação (<holder>): <consequence> Tente novamente
// quando ela terminar."
std::string recordBusyMessage(std::string_view what, const std::optional<LockHolder>& holder,
                              std::string_view consequence);

// Takes the lock at once or not at all (it never waits), and releases it when it dies; inside a
// transaction (a failed one included) the release waits for its end (Database::
// releaseSessionLock).
class RecordLock {
public:
    RecordLock(Database& db, LockKind kind, double number);
    RecordLock(RecordLock&& other) noexcept;
    RecordLock& operator=(RecordLock&& other) noexcept;
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    ~RecordLock();

    bool held() const { return m_held; }
    std::int64_t key() const { return m_key; }
    // When not held: who holds it; nullopt when the holder could not be told.
    const std::optional<LockHolder>& holder() const { return m_holder; }
    // Releases before the guard dies; nothing when not held.
    void release() noexcept;

private:
    bool tryTake();
    std::optional<LockHolder> findHolder();

    Database* m_db;
    std::int64_t m_key;
    bool m_held = false;
    std::optional<LockHolder> m_holder;
};

} // namespace zenta
