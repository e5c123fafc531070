/*
 * Guards a record with a PostgreSQL session-level advisory lock and, when it is refused, finds out
 * which session has it. One 64-bit key, computed at construction, serves for taking the lock,
 * looking up its holder and releasing it. m_held records whether this guard owes a release, and
 * moves hand that duty over. The text functions turn a holder into the message shown to the user.
 */
#include "host/core/record_lock.h"

#include <cmath>
#include <utility>

namespace zenta {

namespace {

constexpr std::int64_t kNumberBits = 48;
constexpr std::int64_t kNumberMask = (std::int64_t{1} << kNumberBits) - 1;

// PostgreSQL grants this again to a session that already holds the key, and counts the grants:
// each success needs its own release.
const char* const kTentaBloquear =
    "SELECT CASE WHEN pg_try_advisory_lock(CAST(:CHAVE AS BIGINT)) THEN 1 ELSE 0 END BLOQUEADO";

// The session holding a key: a bigint advisory lock shows its high half as classid, its low half
// as objid and 1 as objsubid, in this database.
const char* const kDonoDoBloqueio =
    "SELECT A.PID, A.USENAME, A.APPLICATION_NAME, HOST(A.CLIENT_ADDR) CLIENT_ADDR\n"
    "  FROM PG_LOCKS L\n"
    "  JOIN PG_STAT_ACTIVITY A ON A.PID = L.PID\n"
    " WHERE L.LOCKTYPE = 'advisory'\n"
    "   AND L.DATABASE = (SELECT D.OID FROM PG_DATABASE D WHERE D.DATNAME = CURRENT_DATABASE())\n"
    "   AND L.CLASSID = CAST(:CLASSE AS OID)\n"
    "   AND L.OBJID = CAST(:OBJETO AS OID)\n"
    "   AND L.OBJSUBID = 1\n"
    "   AND L.GRANTED\n"
    "   AND L.PID <> PG_BACKEND_PID()\n"
    " ORDER BY A.BACKEND_START\n"
    " LIMIT 1";

} // namespace

// The number is rounded to the nearest integer, then masked so that a negative one cannot spill
// its sign bits over the kind. Pedido number 7 gives 0x5A02000000000007. Numbers that differ by a
// multiple of 2^48 share a key.
std::int64_t recordLockKey(LockKind kind, double number) {
    const auto whole = static_cast<std::int64_t>(std::llround(number));
    return (static_cast<std::int64_t>(kind) << kNumberBits) | (whole & kNumberMask);
}

std::string describeHolder(const LockHolder& holder) {
    std::string workstation = holder.application;
    // Without an application name the address stands alone as the workstation; with one it follows
    // in parentheses.
    if (!holder.address.empty())
        workstation += workstation.empty() ? holder.address : " (" + holder.address + ")";
    std::string text = "usuário " + holder.user;
    if (!workstation.empty())
        text += ", estação " + workstation;
    return text + ", sessão " + std::to_string(holder.pid);
}

// The consequence must bring its own final punctuation, as only a space is put before the closing
// sentence.
std::string recordBusyMessage(std::string_view what, const std::optional<LockHolder>& holder,
                              std::string_view consequence) {
    const std::string who = holder ? describeHolder(*holder) : "sessão não identificada";
    return "Atenção, " + std::string(what) + " está em uso por outra estação (" + who +
           "): " + std::string(consequence) + " Tente novamente quando ela terminar.";
}

// A busy record does not throw: the caller must check held() before going on. If the second
// attempt fails too, the guard is neither held nor has a holder to name.
RecordLock::RecordLock(Database& db, LockKind kind, double number)
    : m_db(&db), m_key(recordLockKey(kind, number)) {
    if (tryTake())
        return;
    m_holder = findHolder();
    // The holder may have ended between the two statements: then the lock is free again.
    if (!m_holder && tryTake())
        return;
}

RecordLock::RecordLock(RecordLock&& other) noexcept
    : m_db(other.m_db), m_key(other.m_key), m_held(std::exchange(other.m_held, false)),
      m_holder(std::move(other.m_holder)) {}

RecordLock& RecordLock::operator=(RecordLock&& other) noexcept {
    if (this != &other) {
        // The current lock goes first, while m_db and m_key still identify it.
        release();
        m_db = other.m_db;
        m_key = other.m_key;
        m_held = std::exchange(other.m_held, false);
        m_holder = std::move(other.m_holder);
    }
    return *this;
}

RecordLock::~RecordLock() { release(); }

void RecordLock::release() noexcept {
    // The flag is cleared before the call, so a destructor running after an explicit release does
    // nothing more.
    if (std::exchange(m_held, false))
        m_db->releaseSessionLock(m_key);
}

bool RecordLock::tryTake() {
    m_held =
        m_db->scalar(kTentaBloquear, {{"CHAVE", Value(static_cast<long long>(m_key))}}).toInt() ==
        1;
    return m_held;
}

std::optional<LockHolder> RecordLock::findHolder() {
    // Split as the lookup query expects: 0x5A02000000000007 gives class 0x5A020000 and object 7.
    // The unsigned type keeps the shift from copying a sign bit.
    const auto unsignedKey = static_cast<std::uint64_t>(m_key);
    const Result rows = m_db->query(
        kDonoDoBloqueio, {{"CLASSE", Value(static_cast<long long>(unsignedKey >> 32))},
                          {"OBJETO", Value(static_cast<long long>(unsignedKey & 0xFFFFFFFFu))}});
    if (rows.empty())
        return std::nullopt;
    LockHolder holder;
    holder.pid = rows.value(0, "PID").toInt();
    holder.user = rows.text(0, "USENAME");
    holder.application = rows.text(0, "APPLICATION_NAME");
    holder.address = rows.text(0, "CLIENT_ADDR");
    return holder;
}

} // namespace zenta
