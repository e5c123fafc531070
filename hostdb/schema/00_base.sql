-- Schemas, the one-row DUAL of the host's statements, and the session key that keeps a
-- session's private rows (session parameters, staged keys) apart from every other session's.

CREATE SCHEMA IF NOT EXISTS zenta;
CREATE SCHEMA IF NOT EXISTS zenta_ven;
CREATE SCHEMA IF NOT EXISTS zenta_fin;
CREATE SCHEMA IF NOT EXISTS zenta_mat;
CREATE SCHEMA IF NOT EXISTS zenta_fis;
CREATE SCHEMA IF NOT EXISTS zenta_fro;
CREATE SCHEMA IF NOT EXISTS zenta_rh;
CREATE SCHEMA IF NOT EXISTS zenta_nfe;
-- Host packages: one schema each.
CREATE SCHEMA IF NOT EXISTS pkg_zenta;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_entidade;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;
CREATE SCHEMA IF NOT EXISTS pkg_romaneio;

CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;

CREATE TABLE public.dual (dummy varchar(1) NOT NULL DEFAULT 'X');
INSERT INTO public.dual VALUES ('X');
CREATE RULE dual_one_row_insert AS ON INSERT TO public.dual DO INSTEAD NOTHING;
CREATE RULE dual_one_row_delete AS ON DELETE TO public.dual DO INSTEAD NOTHING;

-- A key that names this database session for as long as it lives: the backend's process id
-- plus its start time, so that a later session that happens to get the same process id does
-- not inherit the rows. Reading the start time costs a scan of pg_stat_activity, and every
-- private row and view reads the key: the session stores it once in zenta.session_key when
-- it attaches (zenta.fixa_sessao), and only a session that has not, or whose setting names
-- another process, reads the activity view.
CREATE FUNCTION zenta.sessao_calculada() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT pg_backend_pid()::text || '@' ||
           to_char(backend_start, 'YYYYMMDDHH24MISSUS')
      FROM pg_stat_activity
     WHERE pid = pg_backend_pid()
$$;

CREATE FUNCTION zenta.sessao_atual() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN split_part(current_setting('zenta.session_key', true), '@', 1)
                     = pg_backend_pid()::text
                THEN current_setting('zenta.session_key', true)
                ELSE zenta.sessao_calculada()
           END
$$;

-- Stores the key for the rest of the session (undone with the transaction it runs in, when
-- that one rolls back: the key is then read the slow way again).
CREATE FUNCTION zenta.fixa_sessao() RETURNS text
LANGUAGE sql VOLATILE AS $$
    SELECT set_config('zenta.session_key', zenta.sessao_calculada(), false)
$$;

-- Sessions that have ended leave their private rows behind; the host clears them at login.
CREATE FUNCTION zenta.sessoes_ativas() RETURNS SETOF text
LANGUAGE sql STABLE AS $$
    SELECT pid::text || '@' || to_char(backend_start, 'YYYYMMDDHH24MISSUS')
      FROM pg_stat_activity
     WHERE backend_start IS NOT NULL
$$;
