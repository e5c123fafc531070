-- What the "Integrações" window and the health commands keep of their own, beside the host's
-- integration log: who marked a row as dealt with and when, the reason behind each customer
-- registration check, and the indexes that keep the window and the health lines quick on a log
-- of a million rows.

------------------------------------------------------------------------------------------------
-- The moment of a log row. The host writes TIMESTAMP_LOG as text ('dd/mm/yyyy hh24:mi:ss'),
-- which sorts by day before month: periods are compared on this value instead. A text the host
-- wrote in another form has no moment rather than failing the row's insert. Immutable (it reads
-- nothing but its argument), so that an index can hold it. Its cost is declared at a few
-- operators rather than a procedural function's default: the exchanges' page (the newest 500 of
-- a period) walks the log newest first checking each row's moment, and at the default the
-- planner spreads that walk over parallel workers whose start costs more than the page itself.
CREATE FUNCTION zenta_mat.momento_integracao_log(texto varchar) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE COST 5 AS $$
DECLARE
    ano int;
    mes int;
    dia int;
BEGIN
    IF texto IS NULL OR texto !~ '^\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}$' THEN
        RETURN NULL;
    END IF;
    ano := substr(texto, 7, 4)::int;
    mes := substr(texto, 4, 2)::int;
    dia := substr(texto, 1, 2)::int;
    IF ano < 1 OR mes NOT BETWEEN 1 AND 12 OR dia < 1
       OR dia > extract(day FROM make_date(ano, mes, 1) + interval '1 month - 1 day')
       OR substr(texto, 12, 2)::int > 23 OR substr(texto, 15, 2)::int > 59
       OR substr(texto, 18, 2)::int > 59 THEN
        RETURN NULL;
    END IF;
    RETURN make_timestamp(ano, mes, dia, substr(texto, 12, 2)::int, substr(texto, 15, 2)::int,
                          substr(texto, 18, 2)::double precision);
END;
$$;

-- Per resource, newest first (the sequence orders the rows as they were written).
DROP INDEX zenta_mat.integracao_log_recurso;
CREATE INDEX integracao_log_recurso ON zenta_mat.integracao_log
    (id_integracao_recurso, id_integracao_log);
-- Rows awaiting attention, per resource.
CREATE INDEX integracao_log_atencao ON zenta_mat.integracao_log
    (id_integracao_recurso, id_integracao_log) WHERE resolve_integracao = 1;
-- Exchanges that did not conclude, per resource, by id (the last failure) and by moment (the
-- failures of the last hours).
CREATE INDEX integracao_log_falha ON zenta_mat.integracao_log
    (id_integracao_recurso, id_integracao_log)
    WHERE situacao IS DISTINCT FROM 'Integração Concluida';
CREATE INDEX integracao_log_falha_momento ON zenta_mat.integracao_log
    (id_integracao_recurso, zenta_mat.momento_integracao_log(timestamp_log))
    WHERE situacao IS DISTINCT FROM 'Integração Concluida';
-- The period filter of the exchanges.
CREATE INDEX integracao_log_momento ON zenta_mat.integracao_log
    (zenta_mat.momento_integracao_log(timestamp_log));

------------------------------------------------------------------------------------------------
-- "Marcar como resolvido": the host's RESOLVE_INTEGRACAO goes to 0 and this row says who did it
-- and when (the host's table keeps its own meaning).
CREATE TABLE zenta_mat.integracao_log_resolucao (
    id_integracao_log numeric PRIMARY KEY REFERENCES zenta_mat.integracao_log ON DELETE CASCADE,
    usuario           varchar(30) NOT NULL,
    data_resolucao    timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);

------------------------------------------------------------------------------------------------
-- The registration check of an order: its answer and, when the authority could not be asked,
-- why. The customer's occurrence keeps the host's fixed text; the reason lives here.
CREATE TABLE zenta_fin.consulta_cadastro_pedido (
    sequencial_ocorrencia_cliente numeric PRIMARY KEY
        REFERENCES zenta_fin.ocorrencia_cliente ON DELETE CASCADE,
    sequencial_pedido             numeric NOT NULL,
    situacao                      varchar(40) NOT NULL,
    motivo                        varchar(4000)
);
CREATE INDEX consulta_cadastro_pedido_pedido ON zenta_fin.consulta_cadastro_pedido
    (sequencial_pedido);
CREATE INDEX ocorrencia_cliente_data ON zenta_fin.ocorrencia_cliente (data)
    WHERE tipo_consulta = 'Z';
