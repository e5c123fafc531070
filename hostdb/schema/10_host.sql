-- Host services the plug-in relies on: session parameters, key staging, companies, cities,
-- users' company rights, the host packages of the session, error texts and accounting
-- inconsistencies.

------------------------------------------------------------------------------------------------
-- Session parameters written by the host before it hands its connection over. Private to the
-- session that wrote them: the view shows and deletes only the current session's rows.
CREATE TABLE zenta.zenta_session_dados (
    sessao  text NOT NULL DEFAULT zenta.sessao_atual(),
    name    varchar(100) NOT NULL,
    c_value varchar(4000),
    n_value numeric
);
CREATE INDEX zenta_session_dados_sessao ON zenta.zenta_session_dados (sessao, n_value);
CREATE VIEW zenta.zenta_session AS
    SELECT name, c_value, n_value
      FROM zenta.zenta_session_dados
     WHERE sessao = zenta.sessao_atual();

-- Staged key sets (CHAVE) for the statements of other windows; also private to the session,
-- like the host's global temporary table of the same name.
CREATE TABLE zenta.clausula_in_dados (
    sessao   text NOT NULL DEFAULT zenta.sessao_atual(),
    chave    integer NOT NULL,
    numero   numeric,
    data     timestamp(0),
    caracter varchar(4000)
);
CREATE INDEX clausula_in_dados_chave ON zenta.clausula_in_dados (sessao, chave);
CREATE VIEW zenta.clausula_in AS
    SELECT chave, numero, data, caracter
      FROM zenta.clausula_in_dados
     WHERE sessao = zenta.sessao_atual();

-- Rows left by sessions that are gone.
CREATE PROCEDURE zenta.limpa_sessoes_encerradas()
LANGUAGE sql AS $$
    DELETE FROM zenta.zenta_session_dados WHERE sessao NOT IN (SELECT zenta.sessoes_ativas());
    DELETE FROM zenta.clausula_in_dados WHERE sessao NOT IN (SELECT zenta.sessoes_ativas());
$$;

------------------------------------------------------------------------------------------------
-- Companies.
CREATE TABLE zenta_fis.empresa (
    codigo_empresa  integer PRIMARY KEY,
    razao_social    varchar(60) NOT NULL,
    nome_fantasia   varchar(60),
    cnpj            varchar(18),
    cgc             varchar(18),           -- the company's CNPJ as the fiscal modules read it
    inscricao_estadual varchar(20),
    uf              varchar(2),
    id_entidade     numeric
);

-- Which users may work for which company ('*' stands for every user).
CREATE TABLE zenta.usuario_empresa (
    usuario        varchar(30) NOT NULL,
    codigo_empresa integer NOT NULL REFERENCES zenta_fis.empresa,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- Cities, keyed by the national municipality code.
CREATE SEQUENCE zenta_fin.sq_cidade;
CREATE TABLE zenta_fin.cidade (
    codigo_cidade          numeric PRIMARY KEY DEFAULT nextval('zenta_fin.sq_cidade'),
    descricao              varchar(60) NOT NULL,
    uf                     varchar(2),
    codigo_municipio_ibge  varchar(7)
);
CREATE INDEX cidade_ibge ON zenta_fin.cidade (codigo_municipio_ibge);

-- Telephones of entities (customers, suppliers, companies).
CREATE TABLE zenta_fin.entidade_telefone (
    id_entidade numeric NOT NULL,
    tipo        varchar(1),            -- 'C' commercial, 'R' residence, 'F' fax, 'M' mobile
    ddd         varchar(3),
    numero      varchar(15) NOT NULL,
    ordem       integer NOT NULL DEFAULT 1
);
CREATE INDEX entidade_telefone_entidade ON zenta_fin.entidade_telefone (id_entidade, ordem);

-- Sequences the plug-in draws numbers from.
CREATE SEQUENCE zenta_ven.sq_pedido_integracao;
CREATE SEQUENCE zenta_ven.sq_cliente_integracao;
CREATE SEQUENCE zenta_ven.sq_retorno_roteirizador;
CREATE SEQUENCE zenta_ven.sq_retorno_roteirizador_pedido;
CREATE SEQUENCE zenta_ven.sq_retorno_roteirizador_incon;
CREATE SEQUENCE zenta_ven.sq_romaneio;

------------------------------------------------------------------------------------------------
-- PKG_ZENTA: the session's current company, kept as a setting of the session.
CREATE FUNCTION pkg_zenta.get_empresa() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('zenta.empresa', true), '')::integer
$$;

CREATE PROCEDURE pkg_zenta.set_empresa(p_empresa numeric)
LANGUAGE sql AS $$
    SELECT set_config('zenta.empresa', trunc(p_empresa)::integer::text, false);
$$;

-- The host's session formats: dates as day/month/year, '.' as the decimal character of
-- number texts (the host's NLS_NUMERIC_CHARACTERS '.,') and the host's time zone.
CREATE PROCEDURE zenta.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
    PERFORM set_config('lc_numeric', 'C', false);
    PERFORM set_config('lc_monetary', 'C', false);
END;
$$;

-- 1 when the session's user may work for the company, 0 otherwise.
CREATE FUNCTION zenta.permissao_empresa(p_empresa numeric) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (
               SELECT 1 FROM zenta.usuario_empresa u
                WHERE u.codigo_empresa = p_empresa
                  AND (upper(u.usuario) = upper(session_user) OR u.usuario = '*'))
           THEN 1 ELSE 0 END
$$;

-- The digits of a text; NULL when there are none (the host's empty text is NULL).
CREATE FUNCTION zenta.so_numero(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;

-- The entity's first telephone of the given kind (any kind when NULL), as "(DDD) NUMBER".
CREATE FUNCTION pkg_entidade.telefone_entidade(p_id_entidade numeric, p_tipo text)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN t.ddd IS NULL OR t.ddd = '' THEN t.numero
                ELSE '(' || t.ddd || ') ' || t.numero END
      FROM zenta_fin.entidade_telefone t
     WHERE t.id_entidade = p_id_entidade
       AND (p_tipo IS NULL OR t.tipo = p_tipo)
     ORDER BY t.ordem
     LIMIT 1
$$;

------------------------------------------------------------------------------------------------
-- PKG_ERRO: the sentence a user reads for a technical database message. Known messages of the
-- host's own database and of this stand-in are recognised; anything else is shown as it came.
CREATE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text := coalesce(p_mensagem, '');
    detalhe text;
BEGIN
    -- Application errors raised by the host's own routines carry their sentence already.
    detalhe := substring(m FROM 'ORA-20[0-9]{3}: ([^\n]*)');
    IF detalhe IS NOT NULL THEN
        RETURN detalhe;
    END IF;
    IF m ~* 'ORA-00001|duplicate key value violates unique constraint' THEN
        RETURN 'Registro já cadastrado: a operação tentou gravar um valor que deve ser único.';
    ELSIF m ~* 'ORA-02291|violates foreign key constraint .* is not present|is not present in table' THEN
        RETURN 'Registro relacionado não encontrado: a operação referencia um cadastro que não existe.';
    ELSIF m ~* 'ORA-02292|is still referenced|violates foreign key constraint' THEN
        RETURN 'O registro não pode ser excluído ou alterado porque é usado em outros cadastros.';
    ELSIF m ~* 'ORA-01400|null value in column' THEN
        RETURN 'Campo obrigatório não informado: ' ||
               coalesce(substring(m FROM 'column "([^"]+)"'), 'verifique os dados') || '.';
    ELSIF m ~* 'ORA-12899|ORA-01401|value too long' THEN
        RETURN 'Valor maior que o tamanho permitido para o campo.';
    ELSIF m ~* 'ORA-01438|numeric field overflow|out of range' THEN
        RETURN 'Valor numérico maior que o permitido para o campo.';
    ELSIF m ~* 'ORA-02290|violates check constraint' THEN
        RETURN 'Valor não permitido para o campo.';
    ELSIF m ~* 'ORA-00060|deadlock detected' THEN
        RETURN 'Outro usuário está alterando os mesmos registros. Tente novamente.';
    ELSIF m ~* 'ORA-00054|could not obtain lock|lock_timeout' THEN
        RETURN 'Registro em uso por outro usuário. Tente novamente em instantes.';
    ELSIF m ~* 'ORA-01031|ORA-00942|permission denied' THEN
        RETURN 'Usuário sem permissão para esta operação.';
    ELSIF m ~* 'ORA-01013|canceling statement due to' THEN
        RETURN 'A operação foi cancelada por exceder o tempo permitido.';
    ELSIF m ~* 'ORA-03113|ORA-03114|ORA-12541|server closed the connection|connection|no connection to the server|could not connect' THEN
        RETURN 'A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.';
    ELSIF m ~* 'ORA-01722|invalid input syntax' THEN
        RETURN 'Número ou data em formato inválido.';
    ELSIF m ~* 'ORA-01476|division by zero' THEN
        RETURN 'Divisão por zero.';
    END IF;
    RETURN m;
END;
$$;

------------------------------------------------------------------------------------------------
-- Accounting inconsistencies. The host's accounting routines collect a session's problems in
-- the session's pending list and raise CTB_ONLINE; grava_inconsistencia publishes them in
-- ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO and zera_inconsistencia clears the pending list.
CREATE TABLE zenta_fis.inconsistencia_contabil_pendente_dados (
    sessao         text NOT NULL DEFAULT zenta.sessao_atual(),
    codigo_empresa integer,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(20),
    documento      varchar(60),
    descricao_erro varchar(4000)
);
CREATE VIEW zenta_fis.inconsistencia_contabil_pendente AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM zenta_fis.inconsistencia_contabil_pendente_dados
     WHERE sessao = zenta.sessao_atual();

CREATE TABLE zenta_fis.inconsistencia_contabilizacao (
    codigo_empresa integer,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(20),
    documento      varchar(60),
    descricao_erro varchar(4000)
);

CREATE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE sql AS $$
    INSERT INTO zenta_fis.inconsistencia_contabilizacao
        (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM zenta_fis.inconsistencia_contabil_pendente;
$$;

CREATE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE sql AS $$
    DELETE FROM zenta_fis.inconsistencia_contabil_pendente;
$$;

------------------------------------------------------------------------------------------------
-- The role of the plug-in's own login. PostgreSQL roles have no password of their own, so the
-- host keeps the hash of the role password and lets a session that proves it take the role.
CREATE TABLE zenta.papel_senha (
    papel      varchar(30) PRIMARY KEY,
    senha_hash text NOT NULL
);
REVOKE ALL ON zenta.papel_senha FROM PUBLIC;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zenta_user') THEN
        CREATE ROLE zenta_user NOLOGIN;
    END IF;
END;
$$;

CREATE FUNCTION zenta.habilita_papel(p_senha text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_hash text;
BEGIN
    SELECT senha_hash INTO v_hash FROM zenta.papel_senha WHERE papel = 'ZENTA_USER';
    IF v_hash IS NULL OR crypt(p_senha, v_hash) <> v_hash THEN
        RAISE EXCEPTION 'ORA-01979: senha para o papel ZENTA_USER ausente ou inválida';
    END IF;
    EXECUTE format('GRANT zenta_user TO %I', session_user);
    RETURN 1;
END;
$$;
