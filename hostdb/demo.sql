-- Demo data for the demo command and the end-to-end tests: companies for every routing layout
-- with their sales parameters, and what each area needs to show something.
\set ON_ERROR_STOP 1
SET client_min_messages = warning;
\ir demo/10_host.sql
\ir demo/20_console.sql
\ir demo/30_export.sql
\ir demo/35_initial_load.sql
\ir demo/40_returns.sql
\ir demo/50_monitoring.sql
\ir demo/55_ravex.sql
\ir demo/57_ravex_trip.sql
\ir demo/58_trafegus.sql
\ir demo/60_taxcheck.sql
