-- The host ERP's side of the database, as the routing plug-in sees it.
-- Run on an empty PostgreSQL 15 database:  psql -v ON_ERROR_STOP=1 -f hostdb/schema.sql
-- Each file holds one area of the host; later files may use earlier ones.
\set ON_ERROR_STOP 1
SET client_min_messages = warning;
\ir schema/00_base.sql
\ir schema/10_host.sql
\ir schema/20_console.sql
\ir schema/30_export.sql
\ir schema/40_returns.sql
\ir schema/50_monitoring.sql
\ir schema/55_ravex.sql
\ir schema/57_fiscal.sql
\ir schema/58_trafegus.sql
\ir schema/60_taxcheck.sql
\ir schema/70_integration_health.sql
\ir schema/99_grants.sql
