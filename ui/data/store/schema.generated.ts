// Generated from the host's migrations by ui/testing/schemaTypes.ts: do not edit.
// After a schema change: npm run gen:schema (in ui/). A test fails while this is stale.

/** Every table of the shop database and the row it holds. */
export interface TableRows {
  app_meta: {
    key: string | null;
    value: string | null;
  };
  auth_settings: {
    id: number;
    username: string | null;
    password: string | null;
  };
  business_extra: {
    id: number;
    ice: string | null;
    cinss: string | null;
    legal_form: string | null;
    capital: string | null;
    city: string | null;
    rib: string | null;
    website: string | null;
    payment_terms: string | null;
  };
  business_info: {
    id: number;
    name: string | null;
    address: string | null;
    phone: string | null;
    email: string | null;
    tax_id: string | null;
    patente: string | null;
    rc: string | null;
  };
  business_logo: {
    id: number;
    logo: string | null;
  };
  business_tva: {
    id: number;
    tva_rate: number | null;
  };
  cheque_payments: {
    id: number;
    cheque_id: number | null;
    amount: number | null;
    date: string | null;
    method: string | null;
    note: string | null;
    created_at: string | null;
  };
  cheques: {
    id: number;
    client_id: number | null;
    supplier_id: number | null;
    cheque_number: string | null;
    amount: number | null;
    date: string | null;
    status: string | null;
    encaissement_date: string | null;
  };
  client_extra: {
    id: number;
    client_id: number | null;
    ice: string | null;
    if_tax: string | null;
  };
  client_payment_methods: {
    id: number;
    client_id: number | null;
    method: string | null;
  };
  client_payments: {
    id: number;
    client_id: number | null;
    amount: number | null;
    date: string | null;
    method: string | null;
    created_at: string | null;
  };
  clients: {
    id: number;
    name: string | null;
    address: string | null;
    phone: string | null;
    email: string | null;
    products: string | null;
    total_amount: number | null;
    paid_amount: number | null;
    payment_method: string | null;
    added_date: string | null;
    paid_date: string | null;
    cash_date: string | null;
  };
  company_info: {
    id: number;
    patente: string | null;
    rc: string | null;
  };
  delivery_note_meta: {
    id: number;
    delivery_note_id: number | null;
    company_json: string | null;
    client_json: string | null;
    payment_terms: string | null;
  };
  delivery_note_remise: {
    id: number;
    delivery_note_id: number | null;
    remise_type: string | null;
    remise_value: number | null;
    remise_amount: number | null;
  };
  delivery_notes: {
    id: number;
    delivery_number: string | null;
    client_id: number | null;
    issue_date: string | null;
    status: string | null;
    line_items: string | null;
    total_amount: number | null;
  };
  inventory_items: {
    id: number;
    name: string;
    sku: string | null;
    quantity: number | null;
    reorder_level: number | null;
    unit_price: number | null;
    supplier_id: number | null;
    purchase_price: number | null;
  };
  invoice_meta: {
    id: number;
    invoice_id: number | null;
    company_json: string | null;
    client_json: string | null;
    payment_terms: string | null;
  };
  invoice_note: {
    id: number;
    invoice_id: number | null;
    notes: string | null;
  };
  invoice_remise: {
    id: number;
    invoice_id: number | null;
    remise_type: string | null;
    remise_value: number | null;
    remise_amount: number | null;
  };
  invoices: {
    id: number;
    invoice_number: string | null;
    client_id: number | null;
    issue_date: string | null;
    due_date: string | null;
    status: string | null;
    line_items: string | null;
    total_amount: number | null;
    delivery_note_id: number | null;
  };
  quote_meta: {
    id: number;
    quote_id: number | null;
    company_json: string | null;
    client_json: string | null;
    payment_terms: string | null;
  };
  quote_remise: {
    id: number;
    quote_id: number | null;
    remise_type: string | null;
    remise_value: number | null;
    remise_amount: number | null;
  };
  quotes: {
    id: number;
    quote_number: string | null;
    client_id: number | null;
    issue_date: string | null;
    valid_until: string | null;
    status: string | null;
    line_items: string | null;
    total_amount: number | null;
  };
  stock_alerts: {
    id: number;
    item_id: number | null;
    message: string | null;
    status: string | null;
    created_at: string | null;
  };
  stock_movements: {
    id: number;
    item_id: number | null;
    quantity_change: number | null;
    movement_type: string | null;
    date: string | null;
  };
  suppliers: {
    id: number;
    name: string;
    contact_person: string | null;
    email: string | null;
    phone: string | null;
  };
}

/** The name of a table of the shop database. */
export type TableName = keyof TableRows;
